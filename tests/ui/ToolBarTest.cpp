/*
 * Checks that ui::ArrangeToolBar lays buttons side by side from x 0 by tag, leaves y alone, and
 * closes the gap of a hidden button.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "ui/ToolBar.h"

namespace {

TEST(ToolBar, PlacesChildrenInTagOrder) {
  QWidget bar;
  struct Child {
    int tag, width;
    bool visible;
  } children[] = {{0, 116, true}, {2, 116, true}, {3, 1, true}, {4, 65, true}};
  std::vector<QPushButton*> buttons;
  for (const auto& c : children) {
    auto* b = new QPushButton(&bar);
    b->setGeometry(500, 3, c.width, 28);
    ui::SetToolBarOrder(b, c.tag);
    buttons.push_back(b);
  }
  ui::ArrangeToolBar(&bar);
  EXPECT_EQ(buttons[0]->x(), 0);
  EXPECT_EQ(buttons[1]->x(), 116);
  EXPECT_EQ(buttons[2]->x(), 232);
  EXPECT_EQ(buttons[3]->x(), 500) << "tag 4 equals the number of children: not moved";
  EXPECT_EQ(buttons[1]->y(), 3);

  buttons[1]->hide();  // hidden: keeps its place, takes no room
  // Moved away first, so that only the second pass can bring it back: to 116, no longer 232.
  buttons[2]->move(900, 3);
  ui::ArrangeToolBar(&bar);
  EXPECT_EQ(buttons[1]->x(), 116);
  EXPECT_EQ(buttons[2]->x(), 116);
}

}  // namespace
