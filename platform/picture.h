#pragma once

// Pictures shown by image controls: a raster image read from a file (GIF, JPEG, BMP, PNG) or a vector
// drawing from the program's resources. A picture keeps its shape: it is drawn as large as its control
// allows, centred, and the control's background shows beside it. A round strawberry stays round in a wide
// slot, a tall pencil stays tall.

#include <QImage>
#include <QSharedPointer>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QSizeF;
class QSvgRenderer;

class Picture
{
public:
    Picture() = default; // no picture: the control shows nothing
    explicit Picture(QImage image);
    // A vector drawing (".svg") from a resource or file path; raster otherwise.
    static std::optional<Picture> fromResource(const QString& path);

    bool isNull() const { return m_image.isNull() && !m_svg; }
    // Draws the picture fitted inside `target` (fittedRect).
    void paint(QPainter& painter, const QRectF& target) const;
    QImage image() const { return m_image; }
    // The picture's own size: the image's pixels, or the drawing's designed size.
    QSize size() const;
    // The same picture for a control of `size` device pixels: a raster image larger than fits is scaled
    // down once, its shape kept, so a control never keeps more pixels than it can show.
    Picture fittedTo(const QSize& size) const;

private:
    QImage m_image;
    QSharedPointer<QSvgRenderer> m_svg;
};

// Where a picture of `picture`'s size shows in `slot`: as large as fits without changing its shape, centred.
// Empty when either is empty.
QRectF fittedRect(const QSizeF& picture, const QRectF& slot);

// Reads a picture file, a relative path from the current directory. "" gives no picture (a null Picture);
// a file that is missing or cannot be read gives std::nullopt, for the caller to act on.
std::optional<Picture> LoadPicture(const QString& path);
