#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;

namespace forms {

// A choice among captions shown as a column of radio buttons sharing the height evenly, without
// a frame. The group as a
// whole is no tab stop: its buttons take the focus only when clicked.
//
// clicked() is the group's OnClick: the user chose another item, by mouse or by the arrow keys.
// Choosing the item already selected, or setItemIndex(), raises nothing.
class RadioGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    // Replaces the items; none is selected afterwards.
    void setItems(const QStringList &captions);
    QStringList items() const;
    int count() const;

    // The selected item, -1 when none is.
    int itemIndex() const;
    // Selects an item; -1 (or any index outside the items) clears the selection.
    void setItemIndex(int index);

    QRadioButton *button(int index) const;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeButtons();
    void buttonClicked(int index);

    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
    int m_itemIndex = -1;
};

} // namespace forms
