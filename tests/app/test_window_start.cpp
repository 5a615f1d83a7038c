#include <gtest/gtest.h>

#include "app/Unit1.h"

TEST(MainWindow, CaptionIsTheApplicationTitle) {
  TForm1 form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("КВЕЛТ: Тарвеса"));
}
