// Painting after the process has run out of descriptors: the painter's threads, made at
// start, carry the work, so no thread (and no wake-up descriptor) is needed then.

#include <cstdlib>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include "Quaylight/shell/app/DescriptorShortage.h"
#include "tests/support/DescriptorExhaustion.h"

namespace quaylight {
namespace {

// What opening the panel asks of the painter: large fills and strokes over a whole window.
// Without the undefined-behaviour sanitizer's check of object types, which copies an object's
// memory through a pipe and so needs a free descriptor itself.
__attribute__((no_sanitize("vptr"))) void paintAPanelsWorth() {
    QImage image(1400, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), QColor(20, 22, 26));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(4, 4, 1390, 990), 18, 18);
    painter.setPen(QPen(QColor(80, 80, 90), 1.5));
    painter.drawPath(rounded);
    painter.end();
    (void)image.convertToFormat(QImage::Format_RGB888);
}

TEST(DescriptorShortage, ThePainterNeedsNoNewThreadOnceItsThreadsAreReady) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int ready = DescriptorShortage::keepPaintingThreadsReady();
            if (ready != QThreadPool::globalInstance()->maxThreadCount()) std::_Exit(2);
            const testsupport::DescriptorExhaustion exhaustion;
            for (int i = 0; i < 3; ++i) paintAPanelsWorth();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quaylight
