// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "pictures/ZLBImageLoader.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The image control of the title page and the side panel. It shows one picture, at its natural
// size from the top-left corner or stretched over the whole control, optionally with the colour
// of the picture's bottom-left pixel keyed out so that what lies beneath shows through. It can
// fill itself from a picture file (LoadFromZFile); the forms place it as a promoted widget.
class TZLBImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QString LoadPicture READ loadPicture WRITE setLoadPicture)
    Q_PROPERTY(TCompressionLevel CompressionLevel READ compressionLevel WRITE setCompressionLevel)

public:
    // Kept with the form for the picture files' sake; loading reads every level the same way.
    enum TCompressionLevel : quint8 { clNone, clFastest, clDefault, clMax };
    Q_ENUM(TCompressionLevel)

    explicit TZLBImage(QWidget* parent = nullptr);

    // Replaces the picture with the one in `fileName` (a ".zcb" file, or a ".bmp" file read as it
    // is). Throws GlimmetError; on failure the old picture stays. Pending events are processed
    // while the file is inflated, so other handlers may run inside this call.
    void LoadFromZFile(const QString& fileName);

    QImage picture() const { return picture_; }
    void setPicture(const QImage& picture);

    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    QString loadPicture() const { return loadPicture_; }
    // Stores the name; a name that is not empty is loaded at once (and may throw).
    void setLoadPicture(const QString& fileName);
    TCompressionLevel compressionLevel() const { return compressionLevel_; }
    void setCompressionLevel(TCompressionLevel level) { compressionLevel_ = level; }

    // What LoadFromZFile calls between pieces of inflated data; by default it processes the
    // application's pending events. An empty function restores the default.
    static ZcbLoader::Pump eventPump();
    static void setEventPump(ZcbLoader::Pump pump);

    QSize sizeHint() const override;

    // Where a transparent picture at its natural size shows: the pixels not of the transparent
    // colour, within the control.
    QRegion shownArea() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pictureChanged();
    void paintPicture(QPainter& painter);

    QImage picture_;
    // Made when first needed, for the control's size then.
    mutable std::optional<QRegion> shownArea_;
    mutable QSize shownAreaSize_;
    QPixmap scaled_;  // the stretched picture at the screen's resolution
    QString loadPicture_;
    TCompressionLevel compressionLevel_ = clDefault;
    bool stretch_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
    bool pressed_ = false;
};

using TCompressionLevel = TZLBImage::TCompressionLevel;
