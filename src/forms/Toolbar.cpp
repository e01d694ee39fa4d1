/*
 * Draws the toolbar icons and builds the white strip with its buttons. buildToolbar creates the
 * widgets and calls placeToolbar, which sets their geometry by hand, so the owner must call it
 * again whenever the form's width changes. addToolButton goes through frameworkButton, which gives
 * size, texts and icon and lets setBoldNavy set font and colour. placeBelowToolbar and
 * describedClientSize both shift by the difference of the two toolbar heights, 52 - 37 = 15
 * pixels, so controls and window grow together.
 */
#include "Toolbar.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>

namespace forms {

namespace {
const QColor kNavy(0, 0, 128);

// The shapes are laid out on a square of 20 by 20 units, so the caller must scale the painter to
// its pixmap. Pen and brush changes stay in the painter afterwards.
void drawGlyph(QPainter &p, Glyph glyph)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 1.2));
    switch (glyph) {
    case Glyph::View: // a screen on its foot
        p.setBrush(QColor(200, 225, 255));
        p.drawRect(QRectF(2.5, 2.5, 15, 11));
        p.drawLine(QPointF(10, 13.5), QPointF(10, 16.5));
        p.drawLine(QPointF(6, 17.5), QPointF(14, 17.5));
        break;
    case Glyph::Print: // a printer with its sheet
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(2.5, 8.5, 15, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 12.5, 9, 5));
        break;
    case Glyph::Export: // a sheet with an arrow leaving it
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 10, 14));
        // The sheet is already outlined in navy, so the thick green pen reaches only the arrow.
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(QPointF(8, 10), QPointF(17, 10));
        p.drawLine(QPointF(14, 7), QPointF(17, 10));
        p.drawLine(QPointF(14, 13), QPointF(17, 10));
        break;
    case Glyph::Exit: // an open door
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(4.5, 2.5, 10, 15));
        p.setBrush(Qt::yellow);
        p.drawEllipse(QPointF(12, 10), 1.2, 1.2);
        break;
    case Glyph::Search: // a magnifier
        p.setBrush(QColor(220, 240, 255));
        p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
        p.setPen(QPen(kNavy, 2.5));
        p.drawLine(QPointF(11, 11), QPointF(17, 17));
        break;
    case Glyph::First:
    case Glyph::Prior:
    case Glyph::Next:
    case Glyph::Last: {
        // Two flags describe the four arrows: the direction, and whether a bar marks the end of
        // the range. First gives forward false and edge true, a triangle pointing left with the
        // bar at its tip.
        const bool forward = glyph == Glyph::Next || glyph == Glyph::Last;
        const bool edge = glyph == Glyph::First || glyph == Glyph::Last;
        p.setBrush(kNavy);
        QPainterPath arrow;
        if (forward) {
            arrow.moveTo(6, 4);
            arrow.lineTo(14, 10);
            arrow.lineTo(6, 16);
        } else {
            arrow.moveTo(14, 4);
            arrow.lineTo(6, 10);
            arrow.lineTo(14, 16);
        }
        arrow.closeSubpath();
        p.drawPath(arrow);
        if (edge)
            p.drawRect(forward ? QRectF(14.5, 4, 2, 12) : QRectF(3.5, 4, 2, 12));
        break;
    }
    case Glyph::Details: // a sheet with lines of text
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 2.5, 13, 15));
        for (const double y : {6.5, 9.5, 12.5})
            p.drawLine(QPointF(6, y), QPointF(14, y));
        break;
    case Glyph::Chart: // three bars
        p.setBrush(QColor(200, 225, 255));
        p.drawRect(QRectF(3.5, 10.5, 3, 7));
        p.drawRect(QRectF(8.5, 5.5, 3, 12));
        p.drawRect(QRectF(13.5, 8.5, 3, 9));
        break;
    }
}
} // namespace

QIcon glyphIcon(Glyph glyph)
{
    QIcon icon;
    for (const bool enabled : {true, false}) {
        // Twice the 20 units in each direction, matching the scale below: a point at 17.5 lands on
        // pixel 35.
        QPixmap pixmap(40, 40);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.scale(2, 2);
        if (!enabled)
            p.setOpacity(0.35);
        drawGlyph(p, glyph);
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

ToolbarStrip buildToolbar(QWidget *form)
{
    ToolbarStrip strip;
    strip.panel = new QWidget(form);
    strip.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    // A plain child widget does not paint its Window colour by itself; without this the white
    // palette below would not show.
    strip.panel->setAutoFillBackground(true);
    QPalette white = strip.panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip.panel->setPalette(white);

    strip.topStrip = new QWidget(strip.panel);
    strip.topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));

    strip.toolBar = new QToolBar(strip.panel);
    strip.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    strip.toolBar->setMovable(false);
    strip.toolBar->setFloatable(false);
    strip.toolBar->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));

    strip.bevel = new QFrame(strip.panel);
    strip.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.bevel->setFrameShape(QFrame::HLine);
    strip.bevel->setFrameShadow(QFrame::Sunken);
    placeToolbar(strip, form->width());
    return strip;
}

void placeToolbar(const ToolbarStrip &strip, int formWidth)
{
    // With a height of 52 the parts stack without gaps: the top strip covers 0 to 5, the tool bar
    // 5 to 49 and the bevel 49 to 52.
    strip.panel->setGeometry(0, 0, formWidth, kToolbarHeight);
    strip.topStrip->setGeometry(0, 0, formWidth, 5);
    strip.toolBar->setGeometry(0, 5, formWidth, kToolbarHeight - 8);
    strip.bevel->setGeometry(0, kToolbarHeight - 3, formWidth, 3);
}

void placeBelowToolbar(QWidget *control, int left, int top, int width, int height)
{
    // A described top of 37, right under the described toolbar, becomes 52, right under the real
    // one.
    control->setGeometry(left, top - kDescribedToolbarHeight + kToolbarHeight, width, height);
}

QSize describedClientSize(int width, int height)
{
    return QSize(width, height - kDescribedToolbarHeight + kToolbarHeight);
}

QToolButton *addToolButton(QToolBar *bar, const QString &objectName, const QString &caption,
                           const QString &hint, Glyph glyph)
{
    // The button is 42 pixels high, which leaves 2 of the tool bar's 44.
    QToolButton *button = frameworkButton(bar, objectName, caption, hint, glyphIcon(glyph),
                                          QSize(65, kToolbarHeight - 10), QSize(20, 20));
    bar->addWidget(button);
    return button;
}

QToolButton *frameworkButton(QWidget *parent, const QString &objectName, const QString &caption,
                             const QString &hint, const QIcon &icon, QSize size, QSize iconSize)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(icon);
    // A default QSize is -1 by -1 and so invalid, which is how the header's default argument
    // reaches the style's own size.
    if (iconSize.isValid())
        button->setIconSize(iconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    setBoldNavy(button, QPalette::ButtonText);
    return button;
}

void setBoldNavy(QWidget *widget, QPalette::ColorRole role)
{
    // Changing copies of the font and palette keeps the family, the size and the other colours as
    // they were.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(role, QColor(0, 0, 128));
    widget->setPalette(palette);
}

QWidget *addDivider(QToolBar *bar, const QString &objectName, int width)
{
    auto *divider = new QWidget(bar);
    divider->setObjectName(objectName);
    divider->setFixedWidth(width);
    bar->addWidget(divider);
    return divider;
}

} // namespace forms

namespace forms {
void setToolButtonVisible(QToolButton *button, bool visible)
{
    auto *bar = qobject_cast<QToolBar *>(button->parentWidget());
    if (!bar) {
        button->setVisible(visible);
        return;
    }
    // The button holds no link to the action that addWidget made for it, so the bar's actions are
    // searched. A button that is a child of the bar but was never added to it matches none and
    // stays as it is.
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == button)
            action->setVisible(visible);
    }
}
} // namespace forms
