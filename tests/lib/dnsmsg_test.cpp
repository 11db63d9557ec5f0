/*
 * Checks the DNS code against messages built by hand. Queries are compared byte for byte with what
 * the Msg builder writes, and replies from the same builder are handed to DnsReadReply, which must
 * find the right address, report none, or refuse the message. Reply() gives the usual start of a
 * reply and a case appends its records, so the answer count passed in has to match them unless the
 * mismatch is the point. The name cache is state shared by the whole process, so its test clears
 * it before and after.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lib/dnscache.h"
#include "lib/dnsmsg.h"

namespace {

// A message written byte by byte, the way a name server might send it.
struct Msg {
    // The bytes written so far. The writers return the Msg itself so that calls chain, and the b
    // of a nested Msg serves as the data of a record.
    std::string b;
    Msg& U8(int v) {
        b += static_cast<char>(v);
        return *this;
    }
    // High byte first, as DNS sends its numbers: 0x8180 becomes 0x81, 0x80. The shift binds
    // tighter than &, so the mask applies to the shifted value.
    Msg& U16(int v) { return U8(v >> 8 & 0xFF).U8(v & 0xFF); }
    Msg& U32(uint32_t v) { return U16(static_cast<int>(v >> 16)).U16(static_cast<int>(v & 0xFFFF)); }
    // The dotted name as labels; with end, the empty label after them.
    Msg& Name(const std::string& dotted, bool end = true) {
        size_t start = 0;
        while (start < dotted.size()) {
            size_t dot = dotted.find('.', start);
            // The last label has no dot after it, so the end of the string stands in for one;
            // start then passes the size and the loop ends.
            if (dot == std::string::npos) dot = dotted.size();
            U8(static_cast<int>(dot - start));
            b += dotted.substr(start, dot - start);
            start = dot + 1;
        }
        // Leaving out the closing 0 lets a pointer follow, for a name that starts with its own
        // labels and continues elsewhere in the message.
        return end ? U8(0) : *this;
    }
    // The two top bits mark a pointer and the other 14 hold an offset from the start of the
    // message: 12 gives 0xC0, 0x0C.
    Msg& Pointer(int offset) { return U16(0xC000 | offset); }
    // Six fields of 16 bits, 12 bytes in total; the counts of authority and additional records
    // stay 0.
    Msg& Header(int id, int flags, int questions, int answers) {
        return U16(id).U16(flags).U16(questions).U16(answers).U16(0).U16(0);
    }
    Msg& Question(const std::string& name, int type = 1, int cls = 1) { return Name(name).U16(type).U16(cls); }
    // A record's fields after its name.
    Msg& Record(int type, const std::string& rdata) {
        // Class 1 and a lifetime of 60 seconds. The length comes from the data, so a case that
        // needs a false one writes these fields itself.
        U16(type).U16(1).U32(60).U16(static_cast<int>(rdata.size()));
        b += rdata;
        return *this;
    }
    Msg& A(uint32_t address) { return Record(1, Msg().U32(address).b); }
};

constexpr int kId = 0xDEAD;
constexpr int kReply = 0x8180;  // a reply, recursion desired and available, no error
const std::string kHost = "www.example.test";

// The standard start of a reply to the query for kHost: the question at offset 12.
Msg Reply(int answers, int flags = kReply) { return Msg().Header(kId, flags, 1, answers).Question(kHost); }

}  // namespace

TEST(DnsQuery, CarriesOneQuestionForTheAddressOfTheName) {
    uint8_t buf[DNS_MESSAGE_MAX];
    // A header of 12 bytes, a name of 18 and 4 for type and class make 34. Flags 0x0100 ask for
    // recursion.
    std::string want = Msg().Header(0xDEAD, 0x0100, 1, 0).Question(kHost).b;
    int32_t n = DnsBuildQuery(buf, sizeof buf, kHost.c_str(), 0xDEAD);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)), want);
    // A final dot names the same host.
    n = DnsBuildQuery(buf, sizeof buf, "www.example.test.", 0xDEAD);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)), want);
    // Exactly the size it needs, and not a byte less.
    EXPECT_EQ(DnsBuildQuery(buf, static_cast<int32_t>(want.size()), kHost.c_str(), 1),
              static_cast<int32_t>(want.size()));
    EXPECT_EQ(DnsBuildQuery(buf, static_cast<int32_t>(want.size()) - 1, kHost.c_str(), 1), 0);
}

TEST(DnsQuery, RefusesNamesNoQueryCanCarry) {
    // Three labels of 63, three dots and a label of 61 make 253 characters, the longest name
    // accepted; as labels with the closing 0 it takes 255 bytes. A final dot adds no label, so the
    // same name with one is valid at 254 characters.
    std::string label63(63, 'a'), name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'd');
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"localhost", true},
        {label63 + ".test", true},
        {name253, true},
        {name253 + ".", true},
        {"", false},
        {".", false},
        {"a..b", false},
        {".a", false},
        {"a.b..", false},
        {label63 + "a.test", false},  // a label of 64
        {name253 + "d", false},       // 254 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t buf[DNS_MESSAGE_MAX];
        EXPECT_EQ(DnsNameIsValid(c.name.c_str()), c.valid);
        // The builder has to agree with the check above: a length over 0 for a valid name and not
        // for an invalid one.
        EXPECT_EQ(DnsBuildQuery(buf, sizeof buf, c.name.c_str(), 7) > 0, c.valid);
    }
}

// A reply is matched to its query by the id: one a peer can foretell lets a
// forged answer through.  Among 200 ids drawn at random from 65,536 a few
// repeats may come, a run of successors or one value throughout never.
TEST(DnsQuery, IdsCannotBeForetold) {
    std::vector<uint16_t> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(DnsNextQueryId());
    // The set drops repeats. Among 200 draws there are 19,900 pairs, so about 0.3 repeats are
    // expected, and a demand for more than 190 distinct values leaves ample room for chance.
    std::set<uint16_t> distinct(ids.begin(), ids.end());
    EXPECT_GT(distinct.size(), 190u);
    int successors = 0;
    // The cast wraps to 16 bits, so 65535 followed by 0 counts as a successor too.
    for (size_t i = 1; i < ids.size(); ++i) successors += ids[i] == static_cast<uint16_t>(ids[i - 1] + 1);
    EXPECT_LT(successors, 5);
}

TEST(DnsReply, LengthPrefixMustFitTheBuffer) {
    struct Case {
        // High byte first: {4, 0} is 1024 and still fits, {4, 1} is 1025 and does not. A length of
        // 0 is refused as well.
        uint8_t prefix[2];
        int32_t length;
    } cases[] = {{{0, 0}, -1}, {{0, 40}, 40}, {{4, 0}, 1024}, {{4, 1}, -1}, {{0xFF, 0xFF}, -1}};
    for (const Case& c : cases) EXPECT_EQ(DnsReplyLength(c.prefix, DNS_MESSAGE_MAX), c.length);
}

TEST(DnsReply, FindsTheAddressOfTheNameAskedFor) {
    // Offsets: the question's name at 12; in Reply(...) its "example.test" at 16.
    struct Case {
        const char* what;
        // The low four bits of the flags are the response code. With 0x8182, a server failure,
        // even a matching address must not be used.
        std::string msg;
        // A CNAME has to be followed even to an address that stood before it in the message, and a
        // loop of CNAMEs has to end without an address.
        DnsReplyResult result;
        uint32_t address;
    } cases[] = {
        {"an address, its name a pointer to the question", Reply(1).Pointer(12).A(0x0A010203).b, DNS_REPLY_FOUND,
         0x0A010203},
        {"its name written out in other case",
         Msg().Header(kId, kReply, 1, 1).Question("WWW.Example.Test").Name("www.EXAMPLE.test").A(0x01020304).b,
         DNS_REPLY_FOUND, 0x01020304},
        {"a CNAME, then the address of its target",
         Reply(2).Pointer(12).Record(5, Msg().Name("cdn", false).Pointer(16).b).U8(3).b + "cdn" +
             Msg().Pointer(16).A(0x0A000001).b,
         DNS_REPLY_FOUND, 0x0A000001},
        {"the target's address before the CNAME",
         Reply(2).Name("cdn.example.test").A(0x0A000002).Pointer(12).Record(5, Msg().Name("cdn.example.test").b).b,
         DNS_REPLY_FOUND, 0x0A000002},
        {"a record of another kind first",
         Reply(2).Pointer(12).Record(16, "\x04text").Pointer(12).A(0x0A000003).b, DNS_REPLY_FOUND, 0x0A000003},
        {"no such name", Reply(0, 0x8183).b, DNS_REPLY_NONE, 0},
        {"a server failure with an answer", Reply(1, 0x8182).Pointer(12).A(1).b, DNS_REPLY_NONE, 0},
        {"no answers", Reply(0).b, DNS_REPLY_NONE, 0},
        {"a CNAME whose target has no address",
         Reply(1).Pointer(12).Record(5, Msg().Name("cdn.example.test").b).b, DNS_REPLY_NONE, 0},
        {"an address of another name is not taken", Reply(1).Name("evil.test").A(0x0A0A0A0A).b, DNS_REPLY_NONE,
         0},
        {"a CNAME loop",
         Reply(2).Pointer(12).Record(5, Msg().Name("b.test").b).Name("b.test").Record(5, Msg().Pointer(12).b).b,
         DNS_REPLY_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a value left by the case before cannot pass for this one's.
        uint32_t address = 0;
        EXPECT_EQ(DnsReadReply(reinterpret_cast<const uint8_t*>(c.msg.data()), static_cast<int32_t>(c.msg.size()),
                               kId, kHost.c_str(), &address),
                  c.result);
        EXPECT_EQ(address, c.address);
    }
}

TEST(DnsReply, RefusesWhatIsNoReplyToTheQueryOrLeavesTheMessage) {
    // A well-formed reply of 50 bytes. Below it is cut at 11, one short of a header, and at 20,
    // inside the question's name.
    std::string good = Reply(1).Pointer(12).A(0x0A010203).b;
    // Five labels of 60 plus "test" take 311 bytes as labels. No single label is too long, so it
    // is the total that must be refused.
    std::string longName;
    for (int i = 0; i < 5; ++i) longName += std::string(60, 'x') + ".";
    struct Case {
        const char* what;
        // The first answer starts at offset 34, so Pointer(34) refers to itself and Pointer(40) to
        // bytes that exist but lie ahead. The last case puts the closing 0 of the CNAME target
        // just after the record's 4 bytes of data, where it must not complete the name.
        std::string msg;
    } cases[] = {
        {"another id", Msg().Header(kId + 1, kReply, 1, 1).Question(kHost).Pointer(12).A(1).b},
        {"a query, not a reply", Msg().Header(kId, 0x0100, 1, 1).Question(kHost).Pointer(12).A(1).b},
        {"another name asked", Msg().Header(kId, kReply, 1, 1).Question("www.example.tes").Pointer(12).A(1).b},
        {"another type asked", Msg().Header(kId, kReply, 1, 1).Question(kHost, 28).Pointer(12).A(1).b},
        {"no question", Msg().Header(kId, kReply, 0, 1).Name(kHost).A(1).b},
        {"two questions", Msg().Header(kId, kReply, 2, 0).Question(kHost).Question(kHost).b},
        {"a header cut short", good.substr(0, 11)},
        {"the question cut short", good.substr(0, 20)},
        {"a label past the end", Reply(1).U8(40).b + "abc"},
        {"a pointer past the end", Reply(1).Pointer(0x3FF).A(1).b},
        {"a pointer cut in half", Reply(1).U8(0xC0).b},
        {"a pointer forward", Reply(1).Pointer(40).A(1).b},
        {"a pointer to itself", Reply(1).Pointer(34).A(1).b},
        {"length byte 0x40 is no pointer", Reply(1).U16(0x400C).A(1).b},
        {"length byte 0x80 is no pointer", Reply(1).U16(0x800C).A(1).b},
        {"a record's data past the end", Reply(1).Pointer(12).U16(1).U16(1).U32(0).U16(20).U32(1).b},
        {"an address of five bytes", Reply(1).Pointer(12).Record(1, "\x01\x02\x03\x04\x05").b},
        {"fewer records than counted", Reply(2).Pointer(12).Record(16, "\x01x").b},
        {"a name over 255 bytes", Reply(1).Name(longName + "test").A(1).b},
        {"a CNAME target running out of its record",
         Reply(2).Pointer(12).Record(5, Msg().U8(3).b + "cdn").U8(0).Pointer(12).A(1).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t address = 0;
        EXPECT_EQ(DnsReadReply(reinterpret_cast<const uint8_t*>(c.msg.data()), static_cast<int32_t>(c.msg.size()),
                               kId, kHost.c_str(), &address),
                  DNS_REPLY_MALFORMED);
        // A refused message must leave the caller's variable untouched, even if an address record
        // stood in it.
        EXPECT_EQ(address, 0u);
    }
}

TEST(DnsCache, KeepsSixteenNamesAndReplacesTheOldestFirst) {
    // The order of replacement depends on what was added before, so the count below holds only
    // from an empty cache.
    DnsCacheClear();
    for (uint32_t i = 1; i <= 17; ++i) DnsCacheAdd(("host" + std::to_string(i)).c_str(), i);
    uint32_t address = 0;
    EXPECT_FALSE(DnsCacheFind("host1", &address));  // the seventeenth took its place
    EXPECT_TRUE(DnsCacheFind("host2", &address));
    EXPECT_EQ(address, 2u);
    EXPECT_TRUE(DnsCacheFind("host17", &address));
    EXPECT_EQ(address, 17u);
    EXPECT_FALSE(DnsCacheFind("HOST2", &address));  // as asked for, case and all
    // Adding a known name does not update its entry but makes a second one, which pushes out the
    // oldest.
    DnsCacheAdd("host17", 99);  // in the place of host2
    EXPECT_FALSE(DnsCacheFind("host2", &address));
    EXPECT_TRUE(DnsCacheFind("host17", &address));
    EXPECT_EQ(address, 17u);  // of two entries for a name, the earlier answers
    DnsCacheClear();
    EXPECT_FALSE(DnsCacheFind("host17", &address));
}
