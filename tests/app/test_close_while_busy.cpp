// Closing the window while a batch runs: the close waits for the batch's end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "app/Unit1.h"
#include "tests/app/PumpClock.h"

TEST(CloseWhileBusy, TheWindowClosesOnlyAfterTheBatchHasEnded) {
  const TEveryReportPumps clock;
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  form.SetBusy(true);
  // The operator clicks the close button while the batch pumps the queue.
  QMetaObject::invokeMethod(
      &form, [&form] { form.close(); }, Qt::QueuedConnection);
  form.LoaderProgress(10);
  EXPECT_TRUE(form.isVisible());
  ShowStatus(QStringLiteral("Фильтрация изображения..."));
  EXPECT_TRUE(form.isVisible());

  // The clean-up still finds the window whole.
  form.SetBusy(false);
  form.LoaderFinishWork();
  ShowStatus(QString());
  // ShowStatus pumped the queue: the close has now been carried out.
  EXPECT_FALSE(form.isVisible());
}

TEST(CloseWhileBusy, AnIdleWindowClosesAtOnceAndABatchAloneDoesNotCloseIt) {
  TForm1 form;
  form.show();
  form.SetBusy(true);
  form.SetBusy(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
}
