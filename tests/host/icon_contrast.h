#pragma once

// How well a tray icon reads on a panel, judged on pixels: rendered over a panel colour by the
// unit test, or taken from a real panel's screenshot by panel_contrast.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace icon_contrast {

// WCAG relative luminance and contrast ratio.
inline double luminance(QColor colour) {
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}
inline double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    QRect extent;           // the pixels that differ from the panel at all
    int anglesOutlined = 0; // of kAngles: rays from the centre meeting a 3:1 pixel near the edge
    double best = 1;        // the highest ratio of any pixel
    bool readable() const { return extent.width() >= 10 && anglesOutlined == kAngles; }
    static constexpr int kAngles = 16;
    QString describe() const {
        return QStringLiteral("extent %1x%2, outlined on %3/%4 rays, best %5:1")
            .arg(extent.width())
            .arg(extent.height())
            .arg(anglesOutlined)
            .arg(kAngles)
            .arg(best, 0, 'f', 2);
    }
};

// The icon's shape must read all round: along every ray from its centre, some pixel in the
// outer 40 % of its radius stands out from the panel by at least 3:1 (an outline or a filled
// shape; a dark glyph on a dark panel does not).
inline Reading read(const QImage &image, const QRect &cell, QColor panel) {
    Reading reading;
    const QRect area = cell.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double ratio = contrast(image.pixelColor(x, y), panel);
            reading.best = std::max(reading.best, ratio);
            if (ratio > 1.15)
                reading.extent |= QRect(x, y, 1, 1);
        }
    }
    if (reading.extent.isEmpty())
        return reading;
    const QPointF centre = QRectF(reading.extent).center();
    const double radius = std::min(reading.extent.width(), reading.extent.height()) / 2.0;
    for (int a = 0; a < Reading::kAngles; ++a) {
        const double angle = 2 * std::numbers::pi * a / Reading::kAngles;
        for (double r = radius * 0.6; r <= radius; r += 0.25) {
            const QPoint p(int(std::floor(centre.x() + r * std::cos(angle))),
                           int(std::floor(centre.y() + r * std::sin(angle))));
            if (area.contains(p) && contrast(image.pixelColor(p), panel) >= 3.0) {
                ++reading.anglesOutlined;
                break;
            }
        }
    }
    return reading;
}

// The panel's colour around an icon: the commonest colour on the border of `cell`.
inline QColor panelAround(const QImage &image, const QRect &cell) {
    std::map<QRgb, int> counts;
    const QRect area = cell.intersected(image.rect());
    for (int x = area.left(); x <= area.right(); ++x) {
        ++counts[image.pixel(x, area.top())];
        ++counts[image.pixel(x, area.bottom())];
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        ++counts[image.pixel(area.left(), y)];
        ++counts[image.pixel(area.right(), y)];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto &a, auto &b) { return a.second < b.second; });
    return most == counts.end() ? QColor(Qt::black) : QColor::fromRgb(most->first);
}

} // namespace icon_contrast
