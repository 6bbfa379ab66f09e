#pragma once

#include <QApplication>

// The application object. Its one addition: no exception crosses Qt's event dispatch. An error
// that ends the handling of an event is shown in the program's error box, and the event loop
// goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool firstPaintSeen = false;
    bool firstFrameTraced = false;
};
