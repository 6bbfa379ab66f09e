#include "Pravidla.h"

#include "GlimmetError.h"
#include "RegularFile.h"
#include "RtfReader.h"
#include "ui_Pravidla.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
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

const QColor kTextColor(0, 0, 255);

std::unique_ptr<QTextDocument> plainTextDocument(const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(rulesFont(16));
    QTextCharFormat format;
    format.setForeground(kTextColor);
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
    palette.setColor(QPalette::Text, kTextColor);
    ui->RichEdit1->setPalette(palette);

    ui->BitBtn1->setFont(rulesFont(12));
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // The window opens in the middle of the screen, not over its parent.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

TRulesForm::~TRulesForm() = default;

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
                                             ? readRtf(bytes, rulesFont(16), kTextColor)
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
    RulesForm->loadFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Manual.rtf"));
    RulesForm->exec();
}
