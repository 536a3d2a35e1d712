// Tokens are the server's alone and say when they were issued; base64 refuses what no encoder
// wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base64.h"
#include "serverTestSupport.h"
#include "token.h"

// Checks the token functions, the key file and the base64 codecs without a server or a store.
// issueToken packs a time and a nonce under a key, and readToken gives them back only for an
// unaltered token and the same key. Two tokens issued here for the same millisecond can differ by
// their nonce alone.
TEST(Token, ReadsBackWhatItIssuedWithAFreshNonceEachTime) {
    TokenKey key = randomTokenKey();
    std::string first = issueToken(key, 1790000000123);
    std::string second = issueToken(key, 1790000000123);
    auto read = readToken(key, first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->issuedMs, 1790000000123);
    EXPECT_EQ(read->nonce.size(), 2 * kNonceBytes);
    EXPECT_NE(read->nonce, readToken(key, second)->nonce);
}

TEST(Token, RefusesEveryForgery) {
    TokenKey key = randomTokenKey();
    std::string good = issueToken(key, 1000);
    std::string otherKeys = issueToken(randomTokenKey(), 1000);
    // A later time written into a real token's payload, its signature kept.
    std::string payload = good.substr(0, good.find('.'));
    std::string retimed = good;
    // Puts A, or B where A already stood, so the text differs whatever the token was.
    retimed[payload.size() - 1] = retimed[payload.size() - 1] == 'A' ? 'B' : 'A';
    std::string truncated = good.substr(0, good.size() - 2);
    for (const std::string& forged :
         {otherKeys, retimed, truncated, std::string(""), std::string("."), payload, good + "A",
          std::string("' OR 1=1 --")}) {
        EXPECT_FALSE(readToken(key, forged)) << forged;
    }
}

TEST(Token, KeyFileMustBeLongEnoughAndTheOwnersAlone) {
    std::string folder = scratchFolder("nubelora-key");
    std::string path = folder + "/key";
    std::string why;
    // The temporary stream closes at the end of the statement, so all 40 bytes are in the file
    // before it is read.
    std::ofstream(path) << std::string(40, 'k');
    chmod(path.c_str(), 0644);
    EXPECT_FALSE(readTokenKey(path, why));
    EXPECT_NE(why.find("others may read"), std::string::npos) << why;
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(readTokenKey(path, why)) << why;
    EXPECT_EQ(readTokenKey(path, why)->bytes.size(), 40u);
    // Rewriting keeps the mode 0600, so what is refused here is the length of 5.
    std::ofstream(path) << "short";
    EXPECT_FALSE(readTokenKey(path, why));
    EXPECT_FALSE(readTokenKey(folder + "/missing", why));
    removeFolder(folder);
}

TEST(Base64, RoundTripsEveryLengthAndRefusesWhatNoEncoderWrites) {
    for (std::size_t length = 0; length < 8; ++length) {
        std::vector<uint8_t> bytes;
        for (std::size_t i = 0; i < length; ++i) {
            // Starts at 250 to reach the values 62 and 63, where the two alphabets differ: the top
            // six bits of 250 are 111110, which is 62.
            bytes.push_back(uint8_t(250 + i));
        }
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
        EXPECT_EQ(decodeBase64Url(encodeBase64Url(bytes)), bytes);
    }
    EXPECT_EQ(encodeBase64({'N', 'B', 'L', 'R'}), "TkJMUg==");
    // In "TkJMUh==" the h differs from the right g only in a spare bit past the last byte, so a
    // lax decoder would read NBLR from it too.
    for (const char* bad :
         {"TkJMUg=", "TkJMUg", "TkJ MUg==", "TkJMUh==", "TkJM\nUg==", "====", "T==="}) {
        EXPECT_FALSE(decodeBase64(bad)) << bad;
    }
}
