#pragma once

#include <QStringList>
#include <memory>

class FWhiteboardStatus;

// The application root: one locale, and the whiteboard screen as its only window.
class MyApp {
public:
    explicit MyApp(QStringList arguments);
    ~MyApp();

    QStringList arguments;

    // Creates and shows the whiteboard window.
    void show();
    [[nodiscard]] FWhiteboardStatus* window() const { return home.get(); }

private:
    std::unique_ptr<FWhiteboardStatus> home;
};
