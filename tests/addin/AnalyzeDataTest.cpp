// PVAnalyzeData through the stand-in host and the real library: the fit, its cells, its lines
// in the caller's code-page buffer, and every way a request can be unsound.
#include "AddInHostFixture.h"

#include "tools/xlhost/Script.h"

#include <cstring>
#include <functional>
#include <limits>

namespace {

using namespace addintest;

using xlhost::FromCodePage;

class AnalyzeData : public AddInHostTest {
protected:
    void SetUp() override
    {
        AddInHostTest::SetUp();
        for (int i = 0; i < 10; ++i) {
            x_.push_back(0.5 * i);
            y_.push_back(2.0 * x_.back() + 1.0);
        }
    }
    int Analyze(int first, int last, int n, int kind, int column, char* out)
    {
        return host_->AddIn()->AnalyzeData(first, last, n, kind, column, x_.data(), y_.data(), out).value_or(-999);
    }
    std::vector<double> x_, y_;
};

TEST_F(AnalyzeData, LinearFitGivesSlopeAndInterceptInCellsAndText)
{
    std::vector<char> out(4096, 'x');
    ASSERT_EQ(Analyze(0, 9, 10, 2, 4, out.data()), 1);
    // The fitted values of first..last from row 3 on.
    for (int i = 0; i <= 9; ++i) {
        ASSERT_TRUE(Number(3 + i, 4)) << i;
        EXPECT_NEAR(*Number(3 + i, 4), y_[size_t(i)], 1e-4);
    }
    EXPECT_FALSE(host_->Cells().Get(13, 4));
    const std::string text = FromCodePage(out.data());
    EXPECT_NE(text.find("Linear fit"), std::string::npos) << text;
    EXPECT_NE(text.find("Slope A : 2.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Intercept B : 1.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Step h : 0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("End : 4.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("r² (p) : 1.000000\n"), std::string::npos) << text;
}

TEST_F(AnalyzeData, CopyStaysInsideTwoBytesACharacterAndEndsInATerminator)
{
    std::vector<char> probe(4096, 0);
    ASSERT_EQ(Analyze(0, 9, 10, 1, 4, probe.data()), 1);
    const size_t bytes = std::strlen(probe.data());
    // The buffer the contract asks for: two bytes a character of the text. The text is ASCII
    // and Greek here, so its characters are fewer than its bytes, and fewer than half the
    // buffer; everything past the text is zero and nothing past the buffer is touched.
    std::u16string utf16;
    const std::string utf8 = FromCodePage(probe.data());
    const size_t characters = platform::Utf8ToUtf16(utf8).size();
    std::vector<char> out(2 * characters + 16, '#');
    ASSERT_EQ(Analyze(0, 9, 10, 1, 4, out.data()), 1);
    EXPECT_EQ(std::strlen(out.data()), bytes);
    for (size_t i = bytes; i < 2 * characters; ++i)
        ASSERT_EQ(out[i], 0) << i;
    for (size_t i = 2 * characters; i < out.size(); ++i)
        ASSERT_EQ(out[i], '#') << i;
}

// Every refusal answers 0, as a cancelled option window does, writes nothing and says why.
TEST_F(AnalyzeData, UnsoundRequestsWriteNothingAndSayWhy)
{
    struct Case {
        int first, last, n, kind;
        const char* reason;
    };
    const Case cases[] = {
        {0, 0, 1, 2, "outside the data"},     // one point: no step to take
        {5, 3, 10, 2, "outside the data"},    // a reversed range
        {0, 10, 10, 2, "outside the data"},   // past the last point
        {-1, 5, 10, 2, "outside the data"},   // before the first
        {0, 9, 10, 11, "does not exist"},     // a kind without a routine
        {0, 9, 10, 99, "does not exist"},
        {0, 9, 10, -3, "does not exist"},
        {0, 1, 10, 2, "Minimum 3"},           // too few points for the fit
        {0, 9, 10, 12, "Minimum 10"},         // a straight line has no peaks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " of " << c.n << " kind " << c.kind);
        std::vector<char> out(256, '#');
        const size_t alerts = host_->Alerts().size();
        EXPECT_EQ(Analyze(c.first, c.last, c.n, c.kind, 4, out.data()), 0);
        EXPECT_EQ(out[0], '#');
        EXPECT_EQ(host_->Cells().Count(), 0u);
        ASSERT_EQ(host_->Alerts().size(), alerts + 1);
        EXPECT_NE(Alerts().back().find(c.reason), std::string::npos) << Alerts().back();
    }
}

TEST_F(AnalyzeData, DataTheFitsCannotTakeAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<double>&, std::vector<double>&)> change;
        int kind;
        const char* reason;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"NaN", [&](auto&, auto& y) { y[4] = nan; }, 2, "not a number"},
        {"infinity", [&](auto& x, auto&) { x[2] = -inf; }, 2, "not a number"},
        {"beyond float", [](auto&, auto& y) { y[7] = 1e39; }, 1, "not a number"},
        {"all x equal", [](auto& x, auto&) { std::fill(x.begin(), x.end(), 1.0); }, 2, "every x is the same"},
        {"negative y", [](auto&, auto& y) { for (double& v : y) v = -v; }, 5, "left out of this fit"},
    };
    const std::vector<double> x0 = x_, y0 = y_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x_ = x0;
        y_ = y0;
        c.change(x_, y_);
        const size_t alerts = host_->Alerts().size();
        EXPECT_EQ(Analyze(0, 9, 10, c.kind, 4, nullptr), 0);
        EXPECT_EQ(host_->Cells().Count(), 0u);
        ASSERT_EQ(host_->Alerts().size(), alerts + 1);
        EXPECT_NE(Alerts().back().find(c.reason), std::string::npos) << Alerts().back();
    }
}

// Points the logarithm cannot take are left out of the logarithmic, power and exponential fits,
// and out of their count.
TEST_F(AnalyzeData, LogarithmFitsCountOnlyThePointsFitted)
{
    // The range's 9 points have x = 0 .. 4 (the first x = 0) and y = 2x + 1 > 0.
    for (const auto& [kind, count] : {std::pair{7, 8}, std::pair{8, 8}, std::pair{5, 9}}) {
        SCOPED_TRACE(kind);
        std::vector<char> out(4096, 0);
        ASSERT_EQ(Analyze(0, 9, 10, kind, 4, out.data()), 1);
        const std::string text = FromCodePage(out.data());
        EXPECT_NE(text.find("Points : " + std::to_string(count) + "\n"), std::string::npos) << text;
    }
    y_[3] = -1.0;
    std::vector<char> out(4096, 0);
    ASSERT_EQ(Analyze(0, 9, 10, 5, 4, out.data()), 1);
    EXPECT_NE(FromCodePage(out.data()).find("Points : 8\n"), std::string::npos) << FromCodePage(out.data());
}

}  // namespace
