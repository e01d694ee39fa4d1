/*
 * Checks a radio group in a shown window, placed between two line edits that serve as the ends for
 * Tab. The tests choose items by mouse, by keyboard and in code and watch which of these raise the
 * clicked signal. They also pin down how items share the height and how focus treats the group.
 */
#include "forms/controls/RadioGroup.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class RadioGroupTest : public ::testing::Test
{
protected:
    // Declared first, because the children below are built with it as parent and it deletes them
    // when the fixture ends.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    forms::RadioGroup *group = new forms::RadioGroup(&window);
    QLineEdit *after = new QLineEdit(&window);

    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(edit);
        column->addWidget(group);
        column->addWidget(after);
        group->setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        group->setFixedHeight(66);
        // The items must exist before one can be selected. The tests count on the last being
        // chosen at the start.
        group->setItemIndex(2);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void click(int index)
    {
        QRadioButton *b = group->button(index);
        // Aims at the left end of the button at half its height, where the indicator is drawn.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
};

TEST_F(RadioGroupTest, ClickedOnlyWhenTheUserChoosesAnotherItem)
{
    QSignalSpy clicked(group, &forms::RadioGroup::clicked);
    click(2); // already selected
    EXPECT_EQ(clicked.count(), 0);
    click(0);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(group->itemIndex(), 0);
    // An arrow key moves the choice from item 0 to item 1 and counts as the user's choice, just
    // like a click.
    QTest::keyClick(group->button(0), Qt::Key_Down);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(group->itemIndex(), 1);
    // Selecting in code changes the item but leaves the signal count at 2.
    group->setItemIndex(2);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(group->button(2)->isChecked());
}

TEST_F(RadioGroupTest, ItemsShareTheHeightAndNoneCanBeSelected)
{
    EXPECT_EQ(group->button(0)->geometry(), QRect(0, 0, group->width(), 22));
    // The fixed height of 66 over 3 items gives 22 each, so the third starts at 2 * 22 = 44.
    EXPECT_EQ(group->button(2)->geometry(), QRect(0, 44, group->width(), 22));
    // -1 stands for no selection and has to uncheck the button that was chosen before.
    group->setItemIndex(-1);
    EXPECT_EQ(group->itemIndex(), -1);
    for (int i = 0; i < group->count(); ++i)
        EXPECT_FALSE(group->button(i)->isChecked());
}

TEST_F(RadioGroupTest, TabPassesOverTheGroup)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    click(1);
    EXPECT_TRUE(group->button(1)->hasFocus()); // a click still focuses the item
}

} // namespace
