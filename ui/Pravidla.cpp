// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/Pravidla.h"

#include "core/GlimmetError.h"
#include "platform/Process.h"
#include "platform/WindowPlacement.h"
#include "rtf/RtfReader.h"
#include "storage/RegularFile.h"
#include "ui/GameLanguage.h"
#include "ui_Pravidla.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>

namespace {

// Liberation Sans has Arial's metrics and the Central European letters; DejaVu Sans stands in
// where it is missing.
QFont rulesFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

const QColor kTextColour(0, 0, 255);

// The window's size, frame included.
constexpr QSize kOuterSize(572, 385);

std::unique_ptr<QTextDocument> plainTextDocument(const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(rulesFont(16));
    QTextCharFormat format;
    format.setForeground(kTextColour);
    QTextCursor(doc.get()).insertText(text, format);
    return doc;
}

}  // namespace

TRulesForm::TRulesForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TRulesForm>())
{
    ui->setupUi(this);

    // Text without formatting of its own is bold blue, 16 pixels high.
    ui->RichEdit1->setFont(rulesFont(16));
    QPalette palette = ui->RichEdit1->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, kTextColour);
    ui->RichEdit1->setPalette(palette);
    // Read-only, but with a caret the arrows move: a screen reader reads the rules line by line.
    ui->RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);

    ui->BitBtn1->setFont(rulesFont(12));
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // Until the platform tells the frame, the window itself takes the whole size.
    fitOuterSize();
}

TRulesForm::~TRulesForm() = default;

void TRulesForm::fitOuterSize()
{
    const QMargins margins = WindowPlacement::frameMargins(this);
    if (fitted && margins == fittedMargins)
        return;
    fitted = true;
    fittedMargins = margins;
    resize(kOuterSize.shrunkBy(margins));
    // Where the program places its windows, the whole window sits in the middle of the screen
    // (move() places the frame), not over its parent.
    if (!WindowPlacement::programPlacesWindows())
        return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.topLeft() + QPoint((area.width() - kOuterSize.width()) / 2,
                                 (area.height() - kOuterSize.height()) / 2));
}

bool TRulesForm::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A window manager frames the window after it is shown; the frame's size then comes with
    // one of these. Later moves and resizes of the player's keep the frame and change nothing.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        if (isVisible())
            fitOuterSize();
        break;
    default: break;
    }
    return handled;
}

void TRulesForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the rules: only "O&K" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TRulesForm::loadFile(const QString& path)
{
    // A regular file of a rules text's size, opened without waiting: a FIFO of that name would
    // hold the first start before any window, a link to an endless device would fill the memory.
    constexpr qint64 largestRules = qint64(8) << 20;
    const RegularFile::Contents file = RegularFile::read(path, largestRules);
    if (file.outcome != RegularFile::Contents::Read)
        throw GlimmetError("Cannot open file " + path.toStdString());
    const QByteArray& bytes = file.bytes;

    std::unique_ptr<QTextDocument> doc = isRtf(bytes)
                                             ? readRtf(bytes, rulesFont(16), kTextColour)
                                             : plainTextDocument(decodeCodePage(bytes, 1250));
    // The view owns the document it shows; setDocument deletes the one it had.
    QTextDocument* shown = doc.release();
    shown->setParent(ui->RichEdit1);
    ui->RichEdit1->setDocument(shown);
}

void ShowRules(QWidget* parent)
{
    // The parent may go away during the modal loop and take the window with it.
    QPointer<TRulesForm> RulesForm = new TRulesForm(parent);
    const auto destroy = qScopeGuard([&] { delete RulesForm.data(); });
    RulesForm->loadFile(GameLanguage::rulesFile(Process::dataFolder(), GameLanguage::current()));
    RulesForm->exec();
}
