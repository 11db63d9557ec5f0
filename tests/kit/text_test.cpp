#include <gtest/gtest.h>

#include <string>

#include "kit/text.h"

TEST(KitText, HostBytesRoundTripThroughQtAsWindows1252) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    QString q = KitTextToQt(all.c_str());
    EXPECT_EQ(q.at(0x80 - 1), QChar(0x20AC));  // the euro sign
    EXPECT_EQ(q.at(0x97 - 1), QChar(0x2014));  // the em dash
    EXPECT_EQ(q.at(0x81 - 1), QChar(0x0081));  // undefined bytes stand for themselves
    EXPECT_EQ(q.at(0xE9 - 1), QChar(0x00E9));
    EXPECT_EQ(KitTextFromQt(q), all);
}

TEST(KitText, CharactersTheHostSetLacksBecomeQuestionMarks) {
    EXPECT_EQ(KitTextFromQt(QString::fromUtf8("a\xE2\x82\xAC\xCE\xB1\xF0\x9F\x98\x80z")), "a\x80??z");
    EXPECT_EQ(KitTextFromQt(QString(QChar(0x0080))), "?");  // U+0080 is no byte of Windows-1252
}
