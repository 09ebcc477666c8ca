/*
 * Loads a picture as an SVG renderer or a raster image and paints either one centred in a
 * rectangle, proportions kept. Where a renderer is set, it decides both the size and the painting.
 */
#include "picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

Picture::Picture(QImage image) : m_image(std::move(image)) {}

std::optional<Picture> Picture::fromResource(const QString& path)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto svg = QSharedPointer<QSvgRenderer>::create(path);
        if (!svg->isValid())
            return std::nullopt;
        Picture picture;
        picture.m_svg = svg;
        return picture;
    }
    return LoadPicture(path);
}

Picture Picture::fittedTo(const QSize& size) const
{
    // An SVG is drawn from its shapes at whatever size is asked, so only raster pixels are ever
    // reduced.
    if (m_svg || m_image.isNull() || size.isEmpty())
        return *this;
    if (m_image.width() <= size.width() && m_image.height() <= size.height())
        return *this;
    return Picture(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QSize Picture::size() const
{
    return m_svg ? m_svg->defaultSize() : m_image.size();
}

void Picture::paint(QPainter& painter, const QRectF& target) const
{
    const QRectF fitted = fittedRect(size(), target);
    if (fitted.isEmpty())
        return;
    if (m_svg) {
        m_svg->render(&painter, fitted);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fitted, m_image);
    }
}

QRectF fittedRect(const QSizeF& picture, const QRectF& slot)
{
    if (picture.isEmpty() || slot.isEmpty())
        return {};
    // Enlarges as well as shrinks: 400 x 200 in a 100 x 100 slot at the origin gives 100 x 50,
    // which centring then puts at y = 25.
    const QSizeF size = picture.scaled(slot.size(), Qt::KeepAspectRatio);
    QRectF fitted(QPointF(), size);
    fitted.moveCenter(slot.center());
    return fitted;
}

std::optional<Picture> LoadPicture(const QString& path)
{
    // No path counts as success with a null picture; nullopt is kept for a file that is missing or
    // cannot be decoded.
    if (path.isEmpty())
        return Picture();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QImageReader reader(path);
    // The content decides the format, so an image with the wrong suffix still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return Picture(std::move(image));
}
