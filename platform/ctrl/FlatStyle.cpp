// The look of the native controls: flat, in the colours the program gives them (WM_CTLCOLOR*), with the system
// colours for selection and disabled text, and no focus ring of the toolkit's own: the skinned windows around
// them show focus their own way.

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/SystemInfo.h"

namespace ctrl {

namespace {

class FlatStyle : public QProxyStyle {
public:
    explicit FlatStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect)
            return;
        // The toolkit shades its tick box from the ground the program gives, where neither box nor tick showed (on
        // the skins' grounds, dark or light): the box and the tick are drawn in the text's colour.
        if (element == PE_IndicatorCheckBox && option) {
            const QColor ink = option->palette.color(QPalette::WindowText);
            const QRect box = option->rect.adjusted(0, 0, -1, -1);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->fillRect(option->rect, option->palette.base());
            painter->setPen(QPen(ink, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
            if (option->state & (State_On | State_NoChange)) {
                const QRectF in = QRectF(box).adjusted(3, 3, -3, -3);
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setPen(QPen(ink, 2));
                if (option->state & State_NoChange)
                    painter->drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
                else
                    painter->drawPolyline(
                        QPolygonF({QPointF(in.left(), in.center().y()),
                                   QPointF(in.left() + in.width() * 0.4, in.bottom()), QPointF(in.right(), in.top())}));
            }
            painter->restore();
            return;
        }
        if (option && (option->state & State_HasFocus)) {
            // The same frame as without the focus: copy the option by its real type, minus the focus bit.
            if (auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                QStyleOptionFrame copy(*frame);
                copy.state &= ~State_HasFocus;
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
                return;
            }
            // An item of a list or tree draws its selection from the view item's own fields: a plain copy would
            // leave the selected row without its highlight under the highlight's white text.
            if (auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                QStyleOptionViewItem copy(*item);
                copy.state &= ~State_HasFocus;
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
                return;
            }
            QStyleOption copy(*option);
            copy.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (option && (option->state & State_HasFocus)) {
            if (auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                QStyleOptionComboBox copy(*combo);
                copy.state &= ~State_HasFocus;
                QProxyStyle::drawComplexControl(control, &copy, painter, widget);
                return;
            }
            if (auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
                QStyleOptionSpinBox copy(*spin);
                copy.state &= ~State_HasFocus;
                QProxyStyle::drawComplexControl(control, &copy, painter, widget);
                return;
            }
            if (auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                QStyleOptionSlider copy(*slider);
                copy.state &= ~State_HasFocus;
                QProxyStyle::drawComplexControl(control, &copy, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

QColor Qt(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

void InstallControlStyle() {
    QApplication::setStyle(new FlatStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // Selection and disabled text in the system colours, which are chosen to read at 4.5:1 or better.
    QPalette pal = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, Qt(GetSysColor(COLOR_HIGHLIGHT)));
        pal.setColor(group, QPalette::HighlightedText, Qt(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    }
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt(GetSysColor(COLOR_GRAYTEXT)));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Qt(GetSysColor(COLOR_GRAYTEXT)));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Qt(GetSysColor(COLOR_GRAYTEXT)));
    QApplication::setPalette(pal);
}

} // namespace ctrl
