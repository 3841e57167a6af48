#pragma once
// How far a row's hover fill has come in, 0 to 1: it eases out over 0.14 s when the pointer
// enters or leaves, or changes at once with reduced motion. Each step calls `onChange`, so
// the row repaints only while the fill moves.

#include <QObject>
#include <functional>

class QAbstractScrollArea;
class QVariantAnimation;
class QWidget;

namespace quaylight {

class HoverTint : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 140;

    HoverTint(QWidget* row, std::function<void()> onChange);

    void setHovering(bool hovering);
    // The window system's enter and leave of the row. A row that scrolls under a still pointer
    // takes the fill without an enter (hoverFollowsPointer), while the window system still
    // holds the row it last entered and sends its next leave there: so an enter ends every
    // other fill of the list and a leave every fill, and only the row under the pointer keeps one.
    void pointerEntered();
    void pointerLeft();
    // Unhovered and untinted at once, as a row taken up for another item starts.
    void clear();
    bool isHovering() const { return hovering_; }
    const QWidget* row() const { return row_; }
    qreal value() const { return value_; }

private:
    void setValue(qreal value);

    QWidget* row_;
    std::function<void()> onChange_;
    bool hovering_ = false;
    qreal value_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

// Rows that scroll under a still pointer hear nothing from the window system until it moves
// again: after each scroll of `area`, every tint in it follows the widget under the pointer.
void hoverFollowsPointer(QAbstractScrollArea* area);

}  // namespace quaylight
