#pragma once

#include "filechooser.h"
#include "formmain.h"
#include "programvalues.h"
#include "recordingmessageboxes.h"
#include "settingsstore.h"

#include <QDialog>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <functional>

// A file dialog that gives the answers the test queued, one per use; a null
// text, or no answer left, is the user's cancel.
class ScriptedFileChooser : public FileChooser {
public:
    QStringList answers;
    QStringList openedOn; // the file each use opened on
    QStringList dialogs;  // which dialog each use opened: "html" or "key"
    int uses = 0;

    std::optional<QString> chooseHtmlFile(const QString& currentFile) override
    {
        return choose(QStringLiteral("html"), currentFile);
    }

    std::optional<QString> chooseKeyFile(const QString& currentFile) override
    {
        return choose(QStringLiteral("key"), currentFile);
    }

private:
    std::optional<QString> choose(const QString& dialog, const QString& currentFile)
    {
        ++uses;
        dialogs << dialog;
        openedOn << currentFile;
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
};

// The settings file of the test's own HOME.
namespace storedsettings {

inline QSettings raw()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VEQ"),
                     QStringLiteral("RIVO"));
}

inline void clear()
{
    QSettings settings = raw();
    settings.clear();
    settings.sync();
}

inline void write(const QString& section, const QString& name, const QString& text)
{
    SettingsStore store;
    store.writeText(section, name, text);
    store.close();
}

// The stored text of a value, or a null text when it is missing.
inline QString read(const QString& section, const QString& name)
{
    QSettings settings = raw();
    settings.sync();
    const QString key = QString(section).replace(u'\\', u'/') + u'/' + name;
    return settings.contains(key) ? settings.value(key).toString() : QString();
}

} // namespace storedsettings

// The settings window with test seams, not yet loaded.
struct WindowFixture {
    ProgramValues values;
    RecordingMessageBoxes boxes;
    ScriptedFileChooser files;
    FormMain form{values, boxes, files};

    template <class T> T* get(const char* name) const
    {
        T* control = form.findChild<T*>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
};

// Runs `answer` inside the modal loop of `dialog`, which the caller opens next.
inline void whenOpened(QDialog* dialog, std::function<void()> answer)
{
    QTimer::singleShot(0, dialog, [dialog, answer] {
        if (!dialog->isVisible())
            qFatal("the dialog did not open");
        answer();
    });
}
