/*
 * Builds the window a person uses to drive the board by hand, and turns its fields and buttons
 * into commands with JSON messages. Each button ends in send, which writes the message as text,
 * passes it to the connection and logs the result. Traffic the other way arrives as signals of the
 * connection: they update the status label, add lines to the pane and switch undo, redo and clear
 * on or off. The widgets themselves hold the state, so a command takes the values the fields have
 * when it is sent.
 */
#include "host_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "host_connection.h"
#include "mars/mars_host_text.h"

namespace {
// The words the board knows, in the order the controls offer them.
const QStringList kSizes = {"s", "sm", "m", "ml", "l"};
// The words go to the board exactly as they are shown, so changing one changes the command as well
// as the label.
const QStringList kShapes = {"line",          "solidArrow", "solidDArrow", "hollowArrow", "hollowDArrow",
                             "parallelogram", "capsule",    "rhombus",     "hexagon",     "circle",
                             "triangle",      "rect",       "pentagon"};
// The first word is the one preselected, since buildToolBox sets no other for this list.
const QStringList kStyles = {"none", "translucent", "fill"};
// Name and colour value. Both are shown, but the value is what sendTool sends for an unedited
// entry.
const QList<QPair<QString, QString>> kColors = {
    {"red", "#F44336"},   {"black", "#000000"},  {"white", "#FFFFFF"},  {"blue", "#2196F3"},
    {"green", "#00BF50"}, {"yellow", "#FFEB3B"}, {"orange", "#FF9800"}, {"purple", "#9C27B0"},
};

// One-line JSON for commands and for the log. Text that is not valid UTF-8 gets replacement
// characters; with the default handler dump would throw instead.
QString compact(const ordered_json& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// The button belongs to its Qt parent, so callers keep the plain pointer and never delete it.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// The connection is held by reference and must outlive the window; the defaults are copied.
// Nothing is connected here: the caller starts the connection, and the window just follows its
// signals.
HostWindow::HostWindow(HostConnection& connection, const JoinDefaults& defaults, QWidget* parent)
    : QMainWindow(parent), connection_(connection), defaults_(defaults) {
    setWindowTitle(QStringLiteral("Whiteboard host"));
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);

    auto* controls = new QVBoxLayout;
    status_ = new QLabel(QStringLiteral("connecting to ") + connection.socketName(), central);
    controls->addWidget(status_);
    controls->addWidget(buildJoinBox());
    controls->addWidget(buildToolBox());
    controls->addWidget(buildActionBox());
    controls->addStretch(1);
    // Adding the layout also gives the three boxes, built without a parent, to the central widget.
    // With stretch 0 here and 1 for the pane, extra width goes to the pane.
    layout->addLayout(controls, 0);

    auto* paneBox = new QGroupBox(QStringLiteral("Callbacks from the board"), central);
    auto* paneLayout = new QVBoxLayout(paneBox);
    callbacks_ = new QPlainTextEdit(paneBox);
    callbacks_->setReadOnly(true);
    // Narrow enough to leave a laptop's screen to the board; the lines wrap.
    callbacks_->setMinimumWidth(200);
    // Once the pane holds 5000 lines, each new one pushes out the oldest, so a long session does
    // not grow without end.
    callbacks_->setMaximumBlockCount(5000);
    paneLayout->addWidget(callbacks_);
    layout->addWidget(paneBox, 1);
    setCentralWidget(central);

    // The signals are wired after all the widgets exist, because the handlers use the status
    // label, the pane and the action buttons without checking them. Passing this as the context
    // drops the connections when the window is destroyed.
    connect(&connection_, &HostConnection::connected, this,
            [this] { status_->setText(QStringLiteral("connected to ") + connection_.socketName()); });
    connect(&connection_, &HostConnection::disconnected, this,
            [this] { status_->setText(QStringLiteral("board gone (") + connection_.socketName() + ')'); });
    connect(&connection_, &HostConnection::connectFailed, this,
            [this](const QString& reason) { status_->setText(QStringLiteral("no board: ") + reason); });
    connect(&connection_, &HostConnection::callbackReceived, this, &HostWindow::onCallback);
    // The id is JSON and not a number because it can be null when the board cannot tell which call
    // failed; the line then reads "(call null)".
    connect(&connection_, &HostConnection::errorReceived, this,
            [this](const ordered_json& id, const QString& code, const QString& message) {
                log(QStringLiteral("!! error ") + code + QStringLiteral(" (call ") + compact(id) +
                    "): " + message);
            });
}

QWidget* HostWindow::buildJoinBox() {
    auto* box = new QGroupBox(QStringLiteral("Session"));
    auto* form = new QFormLayout(box);
    role_ = new QComboBox(box);
    role_->addItems({QStringLiteral("owner"), QStringLiteral("participant")});
    // The index doubles as the role: 0 is owner, 1 is participant, and join reads it back the same
    // way. Reordering the entries would swap the roles.
    role_->setCurrentIndex(defaults_.owner ? 0 : 1);
    sessionId_ = new QLineEdit(defaults_.sessionId, box);
    nickName_ = new QLineEdit(defaults_.nickName, box);
    number_ = new QLineEdit(defaults_.number, box);
    ownerNumber_ = new QLineEdit(defaults_.ownerNumber, box);
    // The password has a field of its own, so the address never shows it.
    marsHost_ = new QLineEdit(MarsHostText::withoutPassword(defaults_.marsHost), box);
    marsHost_->setPlaceholderText(QStringLiteral("[redis://][user@]host:port of the session server"));
    password_ = new QLineEdit(MarsHostText::password(defaults_.marsHost), box);
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("none"));
    // Runs when Enter is pressed or the field loses focus. The setText calls below do not emit
    // editingFinished, so the handler does not call itself again.
    connect(marsHost_, &QLineEdit::editingFinished, this, [this] {
        const QString typed = marsHost_->text();
        const QString password = MarsHostText::password(typed);
        // An address without a password leaves the password field as it is, so correcting the host
        // or port does not wipe it.
        if (password.isEmpty()) return;
        password_->setText(password);
        marsHost_->setText(MarsHostText::withoutPassword(typed));
    });
    infinite_ = new QCheckBox(QStringLiteral("infinite board"), box);
    infinite_->setChecked(defaults_.infinite);
    form->addRow(QStringLiteral("role"), role_);
    form->addRow(QStringLiteral("session id"), sessionId_);
    form->addRow(QStringLiteral("name"), nickName_);
    form->addRow(QStringLiteral("number"), number_);
    form->addRow(QStringLiteral("owner's number"), ownerNumber_);
    form->addRow(QStringLiteral("server"), marsHost_);
    form->addRow(QStringLiteral("password"), password_);
    form->addRow(infinite_);
    auto* row = new QHBoxLayout;
    auto* joinButton = button(QStringLiteral("Join"), box);
    auto* leaveButton = button(QStringLiteral("Leave"), box);
    row->addWidget(joinButton);
    row->addWidget(leaveButton);
    form->addRow(row);
    connect(joinButton, &QPushButton::clicked, this, &HostWindow::join);
    connect(leaveButton, &QPushButton::clicked, this, [this] { send(QStringLiteral("LeaveWhiteBoard")); });
    return box;
}

QWidget* HostWindow::buildToolBox() {
    auto* box = new QGroupBox(QStringLiteral("Tools"));
    auto* grid = new QGridLayout(box);
    color_ = new QComboBox(box);
    color_->setEditable(true);
    // The entry reads "red  #F44336" and carries "#F44336" as its data.
    for (const auto& [name, hex] : kColors) color_->addItem(name + "  " + hex, hex);
    color_->setToolTip(QStringLiteral("a colour name from the list, or #RGB, #RRGGBB or #AARRGGBB"));
    size_ = new QComboBox(box);
    size_->addItems(kSizes);
    size_->setCurrentText(QStringLiteral("m"));
    brush_ = new QComboBox(box);
    brush_->addItems({QStringLiteral("normal"), QStringLiteral("pressure")});
    shape_ = new QComboBox(box);
    shape_->addItems(kShapes);
    shape_->setCurrentText(QStringLiteral("rect"));
    style_ = new QComboBox(box);
    style_->addItems(kStyles);

    grid->addWidget(new QLabel(QStringLiteral("colour"), box), 0, 0);
    grid->addWidget(color_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("size"), box), 1, 0);
    grid->addWidget(size_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("brush"), box), 1, 2);
    grid->addWidget(brush_, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("shape"), box), 2, 0);
    grid->addWidget(shape_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("fill"), box), 2, 2);
    grid->addWidget(style_, 2, 3);

    const QList<QPair<QString, QString>> tools = {
        {"Pen", "tool_pen"},       {"Highlighter", "tool_highlightpen"},
        {"Shape", "tool_shape"},   {"Text", "tool_text"},
        {"Eraser", "tool_eraser"}, {"Select", "tool_select"},
        {"Mouse", "tool_mouse"},   {"Laser", "tool_laserpen"},
    };
    int i = 0;
    for (const auto& [label, type] : tools) {
        auto* b = button(label, box);
        // Four buttons a row below the three rows of choices: Highlighter (i = 1) lands in row 3,
        // column 1, and Eraser (i = 4) in row 4, column 0.
        grid->addWidget(b, 3 + i / 4, i % 4);
        // The type is copied into the handler, because the list it comes from is gone when this
        // method returns.
        connect(b, &QPushButton::clicked, this, [this, type = type] { sendTool(type); });
        ++i;
    }
    return box;
}

QWidget* HostWindow::buildActionBox() {
    auto* box = new QGroupBox(QStringLiteral("Board"));
    auto* grid = new QGridLayout(box);
    undo_ = button(QStringLiteral("Undo"), box);
    redo_ = button(QStringLiteral("Redo"), box);
    clear_ = button(QStringLiteral("Clear"), box);
    clear_->setToolTip(QStringLiteral("clears the graphics of the chosen authors on the page"));
    clearType_ = new QComboBox(box);
    // The label is for the user and the data is the word sent as clearType, so "others'" goes out
    // as "other".
    clearType_->addItem(QStringLiteral("mine"), QStringLiteral("self"));
    clearType_->addItem(QStringLiteral("others'"), QStringLiteral("other"));
    clearType_->addItem(QStringLiteral("everybody's"), QStringLiteral("all"));
    // The board says when each is possible.
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    clear_->setEnabled(false);
    grid->addWidget(undo_, 0, 0);
    grid->addWidget(redo_, 0, 1);
    grid->addWidget(clear_, 0, 2);
    grid->addWidget(clearType_, 0, 3);
    connect(undo_, &QPushButton::clicked, this, [this] { send(QStringLiteral("tool_undo")); });
    connect(redo_, &QPushButton::clicked, this, [this] { send(QStringLiteral("tool_redo")); });
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The nested braces make a JSON object, such as {"clearType":"self"}.
        send(QStringLiteral("tool_clear"), {{"clearType", clearType_->currentData().toString()}});
    });

    bgImage_ = new QLineEdit(box);
    bgImage_->setPlaceholderText(QStringLiteral("optional background picture for the snapshot"));
    auto* pick = button(QStringLiteral("..."), box);
    auto* snap = button(QStringLiteral("Snapshot..."), box);
    grid->addWidget(bgImage_, 1, 0, 1, 3);
    grid->addWidget(pick, 1, 3);
    grid->addWidget(snap, 2, 0);
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QStringLiteral("Background picture"), QString(),
                                         QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp)"));
        // A cancelled dialog returns an empty name and keeps the earlier choice. To go without a
        // picture, the user empties the field.
        if (!file.isEmpty()) bgImage_->setText(file);
    });
    connect(snap, &QPushButton::clicked, this, &HostWindow::snapshot);

    auto* source = button(QStringLiteral("New screen source"), box);
    source->setToolTip(QStringLiteral("empties the page on screen and tells the peers"));
    grid->addWidget(source, 2, 1, 1, 3);
    connect(source, &QPushButton::clicked, this, [this] { send(QStringLiteral("ChangeScreenSource")); });

    resizeWidth_ = new QSpinBox(box);
    resizeHeight_ = new QSpinBox(box);
    // The range must come before the values: a spin box stops at 99 by default, so 1600 and 900
    // would both be cut to 99.
    for (QSpinBox* s : {resizeWidth_, resizeHeight_}) s->setRange(1, 32768);
    resizeWidth_->setValue(1600);
    resizeHeight_->setValue(900);
    auto* resize = button(QStringLiteral("Canvas size"), box);
    resize->setToolTip(QStringLiteral("infinite board only"));
    grid->addWidget(resizeWidth_, 3, 0);
    grid->addWidget(resizeHeight_, 3, 1);
    grid->addWidget(resize, 3, 2, 1, 2);
    connect(resize, &QPushButton::clicked, this, [this] {
        send(QStringLiteral("WindowResized"),
             {{"width", resizeWidth_->value()}, {"height", resizeHeight_->value()}});
    });
    return box;
}

// Also called from outside, to join as soon as the board is connected. The fields are sent as they
// stand, with no check here.
void HostWindow::join() {
    ordered_json message = ordered_json::object();
    message["number"] = number_->text();
    message["role"] = role_->currentIndex() == 0 ? 0 : 1;
    message["nickName"] = nickName_->text();
    message["sessionId"] = sessionId_->text();
    message["owerNumber"] = ownerNumber_->text();
    message["isInfinity"] = infinite_->isChecked() ? 1 : 0;
    // A password typed into the address, not yet moved to its field, counts too.
    const QString typed = marsHost_->text();
    // A password in the address wins over the one in the password field, which is put into the
    // address only when that has none.
    message["marsHost"] = MarsHostText::password(typed).isEmpty()
                              ? MarsHostText::withPassword(typed, password_->text())
                              : typed;
    send(QStringLiteral("JoinWhiteBoard"), message);
}

void HostWindow::sendTool(const QString& type) {
    // Picking "red  #F44336" sends "#F44336". Typing "#0F0" over it makes the text differ from the
    // entry, so "#0F0" is sent. Pressing Enter can add the typed text as a new entry without data;
    // text and entry then match, and the check for an empty colour catches that case.
    QString color = color_->currentData().toString();
    // An edited entry is taken as colour text.
    if (color_->currentText() != color_->itemText(color_->currentIndex()) || color.isEmpty())
        color = color_->currentText().trimmed();
    ordered_json message = ordered_json::object();
    // The other tools, such as the eraser or the mouse, take no settings and leave the message
    // empty.
    if (type == "tool_pen" || type == "tool_highlightpen" || type == "tool_shape" || type == "tool_text") {
        message["color"] = color;
        message["size"] = size_->currentText();
    }
    if (type == "tool_pen") message["brush"] = brush_->currentText();
    if (type == "tool_shape") {
        message["shape"] = shape_->currentText();
        message["style"] = style_->currentText();
    }
    // An empty object becomes null, which send turns into no message text at all instead of "{}".
    send(type, message.empty() ? ordered_json() : message);
}

void HostWindow::snapshot() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Snapshot"), QStringLiteral("board.png"), QStringLiteral("PNG (*.png)"));
    if (file.isEmpty()) return;
    ordered_json message = ordered_json::object();
    // The board is another process and may have a different working directory, so a relative path
    // could lead it elsewhere.
    message["filePath"] = QFileInfo(file).absoluteFilePath();
    if (!bgImage_->text().isEmpty()) {
        QFile picture(bgImage_->text());
        // The picture is read at this moment, not when it was picked. If it cannot be opened, no
        // snapshot is requested, rather than one without its background.
        if (!picture.open(QIODevice::ReadOnly)) {
            log(QStringLiteral("!! cannot read ") + bgImage_->text());
            return;
        }
        // The picture travels inside the message, as text a third larger than the file: 3 MB
        // become about 4 MB. Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        message["bgImg"] = QString::fromLatin1(picture.readAll().toBase64());
    }
    send(QStringLiteral("SnapShot"), message);
}

void HostWindow::send(const QString& type, const ordered_json& message) {
    // A null message must give empty text, as dumping it would send the word "null".
    const QString text = message.is_null() ? QString() : compact(message);
    // An id of 0 means the command did not go out. It is logged and dropped, not kept for a later
    // connection.
    if (connection_.sendCommand(type, text) == 0) {
        log(QStringLiteral("!! not connected: ") + type);
        return;
    }
    // A snapshot's picture would flood the pane; a session password never shows.
    const QString shown = MarsHostText::redactedMessage(text);
    // Only the log line is shortened: 301 characters show as the first 300 and three dots, while
    // the board got the full text. The password is hidden before the cut, while the message is
    // still whole.
    log(QStringLiteral("-> ") + type + ' ' + (shown.size() > 300 ? shown.left(300) + "..." : shown));
}

void HostWindow::onCallback(const QString& method, const ordered_json& value) {
    log(QStringLiteral("<- ") + method + ' ' + compact(value));
    // The value is logged whatever its type, but reading a non-boolean as bool would throw, so
    // such values stop here.
    if (!value.is_boolean()) return;
    // The buttons follow the board's word alone; a click does not change their state by itself.
    if (method == "undoEnableCompleteCallback") undo_->setEnabled(value.get<bool>());
    if (method == "redoEnableCompleteCallback") redo_->setEnabled(value.get<bool>());
    if (method == "clearEnableCompleteCallback") clear_->setEnabled(value.get<bool>());
}

void HostWindow::log(const QString& line) {
    callbacks_->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz  ")) +
                                line);
}
