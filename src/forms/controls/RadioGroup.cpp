#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace forms {

namespace {
// The toolkit makes the focused button of a group a tab stop; here the group has none, so Enter
// or Tab from a clicked item goes on to the next field and never comes back to the group.
class ItemButton : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QRadioButton::focusInEvent(event);
        setFocusPolicy(Qt::ClickFocus);
    }
};
} // namespace

RadioGroup::RadioGroup(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::buttonClicked);
}

void RadioGroup::setItems(const QStringList &captions)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_itemIndex = -1;
    for (const QString &caption : captions) {
        auto *button = new ItemButton(caption, this);
        button->setFocusPolicy(Qt::ClickFocus);
        m_group->addButton(button, int(m_buttons.size()));
        m_buttons.append(button);
        button->show();
    }
    arrangeButtons();
}

QStringList RadioGroup::items() const
{
    QStringList captions;
    for (const QRadioButton *button : m_buttons)
        captions.append(button->text());
    return captions;
}

int RadioGroup::count() const
{
    return int(m_buttons.size());
}

int RadioGroup::itemIndex() const
{
    return m_itemIndex;
}

void RadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        // An exclusive group never lets its last checked button go.
        m_group->setExclusive(false);
        for (QRadioButton *button : m_buttons)
            button->setChecked(false);
        m_group->setExclusive(true);
        m_itemIndex = -1;
        return;
    }
    m_buttons.at(index)->setChecked(true);
    m_itemIndex = index;
}

QRadioButton *RadioGroup::button(int index) const
{
    return m_buttons.value(index);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeButtons();
}

// The items share the height evenly, one under the other, so a control placed beside the group
// can line up with an item.
void RadioGroup::arrangeButtons()
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const int top = i * height() / n;
        m_buttons.at(i)->setGeometry(0, top, width(), (i + 1) * height() / n - top);
    }
}

void RadioGroup::buttonClicked(int index)
{
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    emit clicked();
}

} // namespace forms
