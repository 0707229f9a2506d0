// The user catalogue that cannot be written when the start-up merge ends: the
// error is shown and the start-up goes on, so forms can still be laid out.
#include "FailingDisk.h"

#include "common/SpineFixture.h"

#include "core/catalogue/Session.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/MainFormU.h"

#include <QFile>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(CatalogueAtStartupTest, AnUnwritableUserCatalogueIsShownAndTheMasterListStillLoads) {
    for (const FailingDisk::Step step : {FailingDisk::Step::Open, FailingDisk::Step::Rename}) {
        SpineFixture F;
        const QString custom = F.Profile.Forms() + "CustomFormAliases.ini";
        // A user catalogue without the companion's entries: the merge writes it.
        F.Profile.Write(custom, "[New Zealand]\r\n");
        F.Profile.Write(F.Profile.Forms() + "master.txt", "K\r\nK2,a second key\r\n");
        FailingDisk::Arm(step, custom);
        F.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(F.Main));
        const int failures = FailingDisk::Failures();
        FailingDisk::Disarm();
        ASSERT_GT(failures, 0) << FailingDisk::Name(step);

        ASSERT_EQ(F.Platform.Fake.Boxes.size(), 1u) << FailingDisk::Name(step);
        EXPECT_EQ(F.Platform.Fake.Boxes[0].Kind, BoxKind::Error);
        EXPECT_EQ(F.Platform.Fake.Boxes[0].Buttons, BtnOk);
        EXPECT_TRUE(F.Platform.Fake.Boxes[0].Text.contains("CustomFormAliases.ini"))
            << F.Platform.Fake.Boxes[0].Text.toStdString();
        // The rest of the start-up ran: the field list is there and Save
        // waits for an image.
        EXPECT_EQ(F.Main->PascalList, (QStringList{"K", "K2,a second key"}));
        EXPECT_EQ(F.Main->CheckListBox1->Items(), F.Main->PascalList);
        EXPECT_FALSE(F.Main->SaveBtn->isEnabled());
        EXPECT_TRUE(F.LogLines().contains("DEBUG3: Master file loaded: 2 entries"));
        // The merged entries are in the catalogue in memory all the same.
        EXPECT_FALSE(F.S.FormCatalogue.Count() == 0);
        EXPECT_EQ(F.Profile.Read(custom), "[New Zealand]\r\n"); // the file stayed whole
    }
}

} // namespace
