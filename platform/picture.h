#pragma once

// Pictures shown by image controls: a raster image read from a file (GIF, JPEG, BMP, PNG) or a vector
// drawing from the program's resources, always stretched to the control that shows it.

#include <QImage>
#include <QSharedPointer>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QSvgRenderer;

class Picture
{
public:
    Picture() = default; // no picture: the control shows nothing
    explicit Picture(QImage image);
    // A vector drawing (".svg") from a resource or file path; raster otherwise.
    static std::optional<Picture> fromResource(const QString& path);

    bool isNull() const { return m_image.isNull() && !m_svg; }
    // Draws the picture stretched over `target`.
    void paint(QPainter& painter, const QRectF& target) const;
    QImage image() const { return m_image; }
    // The same picture for a control of `size` device pixels: a larger raster image is scaled down once, so
    // a control never keeps more pixels than it can show.
    Picture fittedTo(const QSize& size) const;

private:
    QImage m_image;
    QSharedPointer<QSvgRenderer> m_svg;
};

// Reads a picture file, a relative path from the current directory. "" gives no picture (a null Picture);
// a file that is missing or cannot be read gives std::nullopt, for the caller to act on.
std::optional<Picture> LoadPicture(const QString& path);
