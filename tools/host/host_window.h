#pragma once

#include <QMainWindow>
#include <QString>

#include "platform/json_qstring.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class HostConnection;

// The host tool's window: the controls a host application gives its users (join, leave, tools
// with their colour, size, shape, style and brush words, undo, redo, clear, snapshot, screen
// source) and a pane that lists every callback from the board.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    struct JoinDefaults {
        QString sessionId = QStringLiteral("local");
        QString nickName = QStringLiteral("Host");
        QString number = QStringLiteral("1001");
        QString ownerNumber = QStringLiteral("1001");
        QString marsHost;
        bool owner = true;
        bool infinite = false;
    };

    HostWindow(HostConnection& connection, const JoinDefaults& defaults, QWidget* parent = nullptr);

    // Sends JoinWhiteBoard from the join fields.
    void join();
    void log(const QString& line);

private:
    QWidget* buildJoinBox();
    QWidget* buildToolBox();
    QWidget* buildActionBox();
    void send(const QString& type, const ordered_json& message = ordered_json());
    void sendTool(const QString& type);
    void onCallback(const QString& method, const ordered_json& value);
    void snapshot();

    HostConnection& connection_;
    JoinDefaults defaults_;
    QLabel* status_ = nullptr;
    QComboBox* role_ = nullptr;
    QLineEdit* sessionId_ = nullptr;
    QLineEdit* nickName_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* ownerNumber_ = nullptr;
    QLineEdit* marsHost_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* infinite_ = nullptr;
    QComboBox* color_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* brush_ = nullptr;
    QComboBox* shape_ = nullptr;
    QComboBox* style_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    QPushButton* clear_ = nullptr;
    QComboBox* clearType_ = nullptr;
    QLineEdit* bgImage_ = nullptr;
    QSpinBox* resizeWidth_ = nullptr;
    QSpinBox* resizeHeight_ = nullptr;
    QPlainTextEdit* callbacks_ = nullptr;
};
