// kvormx-cli watch and video with --mqtt: a real local broker, the virtual
// sensor in this process and the tool as its own process. What a subscriber
// receives is compared with what the tool printed and what the sensor sent.
#include "cli_runner.h"

#include "link/record.h"

#include "sim/wire.h"
#include "support/broker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class CliMqttTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, MosquittoProgram()) << "mosquitto is not installed (scripts/install-deps)";
    }
    void TearDown() override { sensor.Stop(); }
    void StartSensor(bool pacing = false)
    {
        SensorOptions o;
        o.pacing = pacing;
        ASSERT_TRUE(sensor.Start(o));
        sensor.ClearFrames();
    }
    void StartBroker(const std::string& extra = "allow_anonymous true\n")
    {
        ASSERT_TRUE(broker.Start(extra)) << broker.Log();
    }
    std::vector<std::string> Args(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", sensor.SlavePath()});
        return args;
    }
    std::vector<ReceivedFrame> Measures()
    {
        std::vector<ReceivedFrame> found;
        for (const ReceivedFrame& f : sensor.Frames())
            if (f.command == sim::CMD_MEASURE) found.push_back(f);
        return found;
    }
    // The retained status as a subscriber that comes now is told it.
    std::string RetainedStatus(const std::string& prefix)
    {
        Subscriber late(broker.port, prefix + "/status");
        WaitUntil(5.0, [&] { return !late.On(prefix + "/status").empty(); });
        std::vector<std::string> s = late.On(prefix + "/status");
        return s.empty() ? "" : s.back();
    }

    VirtualSensor sensor;
    LocalBroker broker;
};

// A message against the CSV row printed from the same record: every field
// of the one list under the same name, with the same value.
void ExpectMessageIsRow(const std::string& json, const std::vector<std::string>& row)
{
    ASSERT_GE(row.size(), static_cast<size_t>(MEASUREMENT_FIELDS));
    for (int k = 0; k < MEASUREMENT_FIELDS; k++) {
        std::string value = RawMember(json, kMeasurementFields[k]);
        if (k == FIELD_IN_BAND) value = value == "true" ? "1" : "0";
        EXPECT_EQ(row[k], value) << kMeasurementFields[k];
    }
}

}  // namespace

TEST_F(CliMqttTest, WatchPublishesEveryReplyInOrderAndLeavesItsSensorRetained)
{
    StartBroker();
    StartSensor();
    Subscriber sub(broker.port, "fleet/s1/#");
    ASSERT_TRUE(sub.WaitSubscribed(5.0));

    const int N = 60;
    CliRun r = RunCli(Args({"watch", "--count", std::to_string(N), "--csv", "--mqtt", broker.Url("fleet/s1")}));
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("kvormx-cli: MQTT: connected to 127.0.0.1:" + std::to_string(broker.port)))
        << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(static_cast<size_t>(N + 1), lines.size());

    // The tool flushed before it ended; the broker still has to pass them on.
    ASSERT_TRUE(WaitUntil(5.0, [&] { return sub.On("fleet/s1/measurement").size() >= static_cast<size_t>(N); }));
    std::vector<std::string> got = sub.On("fleet/s1/measurement");
    std::vector<ReceivedFrame> measures = Measures();
    ASSERT_EQ(static_cast<size_t>(N), got.size());
    ASSERT_EQ(static_cast<size_t>(N), measures.size());
    for (int i = 0; i < N; i++) {
        SCOPED_TRACE(got[i]);
        ExpectMessageIsRow(got[i], Split(lines[i + 1], ','));
        EXPECT_EQ(ReplyWord(measures[i], sim::M_MVALUE), static_cast<unsigned>(Member(got[i], "value")));
        EXPECT_EQ(ReplyWord(measures[i], sim::M_LEDGE), static_cast<unsigned>(Member(got[i], "left_edge")));
    }

    // A subscriber that comes after the tool has gone is told the sensor and the outcome.
    Subscriber late(broker.port, "fleet/s1/#");
    ASSERT_TRUE(WaitUntil(5.0, [&] {
        return !late.On("fleet/s1/identity").empty() && !late.On("fleet/s1/parameters").empty() &&
               !late.On("fleet/s1/status").empty();
    }));
    for (const Received& m : late.Got()) EXPECT_TRUE(m.retained) << m.topic;
    std::string identity = late.On("fleet/s1/identity").back();
    EXPECT_EQ(1024, Member(identity, "pixels")) << identity;
    EXPECT_EQ(0, Member(identity, "board_type"));
    EXPECT_EQ("K-VOR-MX virtual sensor FW 1.0", TextMember(identity, "firmware"));
    EXPECT_EQ(sensor.SlavePath(), TextMember(identity, "port"));
    EXPECT_EQ(0u, TextMember(identity, "description").find("CCD-SENSOR")) << identity;
    std::string words;
    for (uint16_t w : sim::kDefaultParams) words += (words.empty() ? "" : ",") + std::to_string(w);
    EXPECT_NE(std::string::npos, late.On("fleet/s1/parameters").back().find("\"words\":[" + words + "]"));
    std::string status = late.On("fleet/s1/status").back();
    EXPECT_EQ("offline", TextMember(status, "state"));
    EXPECT_EQ("watch ended after 60 replies", TextMember(status, "text"));
    // Nothing was lost, and the count says so from the start.
    ASSERT_FALSE(late.On("fleet/s1/dropped").empty());
    EXPECT_EQ(0, Member(late.On("fleet/s1/dropped").back(), "dropped"));

    // The final status came after every measurement before it, and no
    // status ever had an empty text.
    std::vector<Received> all = sub.Got();
    size_t lastMeasurement = 0, finalStatus = 0;
    for (size_t i = 0; i < all.size(); i++) {
        if (all[i].topic == "fleet/s1/measurement") lastMeasurement = i;
        if (all[i].topic != "fleet/s1/status") continue;
        EXPECT_NE("", TextMember(all[i].payload, "text")) << all[i].payload;
        if (TextMember(all[i].payload, "text") == "watch ended after 60 replies" && !finalStatus) finalStatus = i;
    }
    EXPECT_GT(finalStatus, lastMeasurement);

    // The broker knows the tool by the line: kvormx-HOST-PORTNAME.
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    std::string port = std::string(sensor.SlavePath()).substr(5);  // "pts/N"
    port[3] = '-';
    EXPECT_NE(std::string::npos, broker.Log().find(" as kvormx-" + std::string(host) + "-" + port)) << broker.Log();
}

TEST_F(CliMqttTest, VideoPublishesEachPictureWithTheSamplesItPrinted)
{
    StartBroker();
    StartSensor();
    Subscriber sub(broker.port, "fleet/v/video");
    ASSERT_TRUE(sub.WaitSubscribed(5.0));
    CliRun r = RunCli(Args({"video", "--count", "2", "--csv", "--mqtt", broker.Url("fleet/v")}));
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(3u, lines.size());
    ASSERT_TRUE(WaitUntil(5.0, [&] { return sub.On("fleet/v/video").size() >= 2; }));
    std::vector<std::string> got = sub.On("fleet/v/video");
    ASSERT_EQ(2u, got.size());
    for (int p = 0; p < 2; p++) {
        std::vector<std::string> row = Split(lines[p + 1], ',');
        ExpectMessageIsRow(got[p], row);
        EXPECT_EQ(row[MEASUREMENT_FIELDS], RawMember(got[p], kPictureFields[0]));
        EXPECT_EQ(row[MEASUREMENT_FIELDS + 1], RawMember(got[p], kPictureFields[1]));
        std::string samples;
        for (int s = 0; s < 256; s++) samples += (s ? "," : "") + row[MEASUREMENT_FIELDS + 2 + s];
        EXPECT_NE(std::string::npos, got[p].find("\"samples\":[" + samples + "]")) << got[p];
    }
    EXPECT_EQ("video ended after 2 pictures", TextMember(RetainedStatus("fleet/v"), "text"));
}

TEST_F(CliMqttTest, UnusableBrokerSettingsEndWithStatusTwoBeforeThePortIsTouched)
{
    StartSensor();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--mqtt", "http://127.0.0.1/x"}, "must start with mqtt:// or mqtts://"},
        {{"--mqtt", "mqtt://127.0.0.1:70000/x"}, "bad port"},
        {{"--mqtt", "mqtt://127.0.0.1/a/#"}, "without # or +"},
        {{"--mqtt", "mqtt://127.0.0.1/x", "--mqtt-auth", broker.dir + "/none"}, "/none"},
        {{"--mqtt-auth", broker.WriteFile("auth", "u\np\n")}, "--mqtt-auth needs --mqtt URL"},
        {{"--mqtt"}, "--mqtt needs a value"},
        // Topics under $ are the broker's: every publish would be refused.
        {{"--mqtt", "mqtt://127.0.0.1/$SYS/line1"}, "must not begin with $"},
        {{"--mqtt", "mqtt://[::1]junk/x"}, "bad host"},
        {{"--mqtt", "mqtt://127.0.0.1/x", "--mqtt-auth", broker.dir}, "not a regular file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"watch", "--count", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun r = RunCli(Args(args));
        EXPECT_EQ(2, r.status) << c.says;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
        EXPECT_EQ("", r.out);
    }
    // A password in the URL would land in process lists and logs: refused
    // without being repeated.
    for (const char* url : {"mqtt://line1:s3cret@127.0.0.1/x", "mqtt://op:S3cr/et@h/x", "mqtt://op:12/34@127.0.0.1/x",
                            "http://op:s3cret@127.0.0.1/x"}) {
        CliRun r = RunCli(Args({"video", "--mqtt", url}));
        EXPECT_EQ(2, r.status) << url;
        EXPECT_EQ(std::string::npos, r.err.find("3cr")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("12/34")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("credentials file")) << r.err;
    }
    // A FIFO as the credentials file is refused at once, not waited on.
    std::string fifo = broker.dir + "/auth-fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    CliRun r = RunCli(Args({"watch", "--mqtt", "mqtt://127.0.0.1/x", "--mqtt-auth", fifo}));
    EXPECT_EQ(2, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("not a regular file")) << r.err;
    EXPECT_TRUE(sensor.Frames().empty());
}

TEST_F(CliMqttTest, ABrokerAwayOrRefusingNeitherStopsTheLineNorGoesUnsaid)
{
    StartSensor();
    // No broker at all: the run completes, says what was lost, and fails:
    // a script must not take a run nobody received for a good one.
    CliRun away = RunCli(Args({"watch", "--count", "30", "--mqtt", broker.Url("fleet/s2")}));
    EXPECT_EQ(1, away.status) << away.err;
    EXPECT_EQ(30u, Lines(away.out).size());
    EXPECT_EQ(std::string::npos, away.err.find("connected")) << away.err;
    EXPECT_NE(std::string::npos, away.err.find("MQTT: 30 messages did not reach the broker")) << away.err;
    EXPECT_NE(std::string::npos, away.err.find("MQTT: the broker was never reached (broker 127.0.0.1:" +
                                               std::to_string(broker.port) + " not reachable)"))
        << away.err;

    // Wrong credentials: said once, however often the client tries again.
    std::string pw = broker.WriteFile("passwd", "");
    ASSERT_EQ(0, std::system(("mosquitto_passwd -b " + pw + " line1 right-one >/dev/null 2>&1").c_str()));
    StartBroker("allow_anonymous false\npassword_file " + pw + "\n");
    std::string wrong = broker.WriteFile("wrong", "line1\nwrong-one\n");
    CliRun refused =
        RunCli(Args({"watch", "--duration", "2.5", "--mqtt", broker.Url("fleet/s2"), "--mqtt-auth", wrong}));
    EXPECT_EQ(1, refused.status) << refused.err;
    EXPECT_FALSE(Lines(refused.out).empty());
    size_t first = refused.err.find("refused the credentials\n");
    ASSERT_NE(std::string::npos, first) << refused.err;
    EXPECT_EQ(std::string::npos, refused.err.find("refused the credentials\n", first + 1)) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find("never reached (broker 127.0.0.1:" + std::to_string(broker.port) +
                                                  " refused the credentials)"))
        << refused.err;
}

TEST_F(CliMqttTest, SigtermAndATimeOutBothLeaveOfflineWithTheReason)
{
    StartBroker();
    StartSensor();
    Subscriber sub(broker.port, "fleet/s3/measurement");
    ASSERT_TRUE(sub.WaitSubscribed(5.0));
    CliProcess p;
    ASSERT_TRUE(p.Start(Args({"watch", "--mqtt", broker.Url("fleet/s3")})));
    ASSERT_TRUE(p.WaitForLines(10, 10.0)) << p.err;
    p.Signal(SIGTERM);
    EXPECT_EQ(0, p.Wait(10.0)) << p.err;
    // Every printed reply was published, none after.
    size_t printed = Lines(p.out).size();
    ASSERT_TRUE(WaitUntil(5.0, [&] { return sub.On("fleet/s3/measurement").size() >= printed; }));
    EXPECT_EQ(printed, sub.On("fleet/s3/measurement").size());
    std::string status = RetainedStatus("fleet/s3");
    EXPECT_EQ("offline", TextMember(status, "state"));
    EXPECT_EQ("watch stopped after " + std::to_string(printed) + " replies", TextMember(status, "text"))
        << p.err << broker.Log();

    // Echo, RAM read, hardware, firmware, three measurements, then silence.
    SensorFaults f;
    f.no_reply_every = 8;
    sensor.SetFaults(f);
    CliRun lost = RunCli(Args({"--timeout", "0.2", "watch", "--mqtt", broker.Url("fleet/s4")}));
    EXPECT_EQ(1, lost.status) << lost.err;
    EXPECT_EQ(3u, Lines(lost.out).size());
    status = RetainedStatus("fleet/s4");
    EXPECT_EQ("offline", TextMember(status, "state"));
    EXPECT_NE(std::string::npos,
              TextMember(status, "text").find("measurement request 4: Timeout RS232-Line! - no reply within 0.2 s"))
        << status << lost.err << broker.Log();
}

// --every thins the stream; --interval adds summaries whose values are
// those of the replies between them, on standard output and on the broker.
TEST_F(CliMqttTest, EveryThinsTheStreamAndEachSummaryHoldsTheRepliesBeforeIt)
{
    StartBroker();
    StartSensor(true);  // paced: 0.3 s holds about eight replies
    Subscriber sub(broker.port, "fleet/r/#");
    ASSERT_TRUE(sub.WaitSubscribed(5.0));
    const int N = 40;
    CliRun r = RunCli(Args({"watch", "--count", std::to_string(N), "--json", "--interval", "0.3", "--mqtt",
                            broker.Url("fleet/r"), "--mqtt-client-id", "line-7"}));
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, broker.Log().find(" as line-7")) << broker.Log();

    std::vector<ReceivedFrame> measures = Measures();
    ASSERT_EQ(static_cast<size_t>(N), measures.size());
    std::vector<std::string> rows, summaries;
    long total = 0;
    for (const std::string& line : Lines(r.out)) {
        if (Member(line, "count") < 0) {
            rows.push_back(line);
            continue;
        }
        SCOPED_TRACE(line);
        summaries.push_back(line);
        // The replies since the summary before, against what the sensor sent.
        ASSERT_EQ(static_cast<long>(rows.size()), Member(line, "count"));
        double sum = 0, squares = 0;
        long low = 100000, high = -1, out = 0;
        for (size_t i = 0; i < rows.size(); i++) {
            const long v = ReplyWord(measures[total + i], sim::M_MVALUE);
            EXPECT_EQ(v, Member(rows[i], "value"));
            sum += v;
            low = std::min(low, v);
            high = std::max(high, v);
            out += RawMember(rows[i], "in_band") == "false";
        }
        const double mean = sum / rows.size();
        for (size_t i = 0; i < rows.size(); i++) {
            const double d = Member(rows[i], "value") - mean;
            squares += d * d;
        }
        const double sd = rows.size() > 1 ? std::sqrt(squares / (rows.size() - 1)) : 0.0;
        EXPECT_EQ(low, Member(line, "min"));
        EXPECT_EQ(high, Member(line, "max"));
        EXPECT_NEAR(mean, std::stod(RawMember(line, "mean")), 0.0006);
        EXPECT_NEAR(sd, std::stod(RawMember(line, "sd")), 0.0006);
        EXPECT_EQ(out, Member(line, "out_of_band"));
        EXPECT_EQ(TextMember(rows.front(), "time"), TextMember(line, "first"));
        EXPECT_EQ(TextMember(rows.back(), "time"), TextMember(line, "last"));
        total += static_cast<long>(rows.size());
        rows.clear();
    }
    EXPECT_TRUE(rows.empty());  // the last interval is summed up at the end
    EXPECT_EQ(N, total);
    EXPECT_GE(summaries.size(), 2u);
    ASSERT_TRUE(WaitUntil(5.0, [&] { return sub.On("fleet/r/summary").size() >= summaries.size(); }));
    EXPECT_EQ(summaries, sub.On("fleet/r/summary"));

    // One in ten: rows and messages alike, the 10th, the 20th, ...
    Subscriber thinned(broker.port, "fleet/t/measurement");
    ASSERT_TRUE(thinned.WaitSubscribed(5.0));
    CliRun thin = RunCli(Args({"watch", "--count", "30", "--csv", "--every", "10", "--mqtt", broker.Url("fleet/t")}));
    ASSERT_EQ(0, thin.status) << thin.err;
    std::vector<std::string> lines = Lines(thin.out);
    ASSERT_EQ(4u, lines.size());
    ASSERT_TRUE(WaitUntil(5.0, [&] { return thinned.On("fleet/t/measurement").size() >= 3; }));
    std::vector<std::string> got = thinned.On("fleet/t/measurement");
    ASSERT_EQ(3u, got.size());
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(std::to_string(10 * (k + 1)), Split(lines[k + 1], ',')[FIELD_SEQ]);
        EXPECT_EQ(10 * (k + 1), Member(got[k], "seq"));
    }
}

// A service started before its broker: measuring does not wait, and the
// broker, once there, gets the sensor, the measurements and the counters.
TEST_F(CliMqttTest, KeepGoingPublishesOnceTheBrokerComesAndSignsOffWithItsCounters)
{
    StartSensor(true);
    CliProcess p;
    ASSERT_TRUE(p.Start(Args({"watch", "--keep-going", "--mqtt", broker.Url("fleet/k")})));
    ASSERT_TRUE(p.WaitForLines(10, 10.0)) << p.err;
    EXPECT_NE(std::string::npos, p.err.find("<4>kvormx-cli: MQTT: broker 127.0.0.1:")) << p.err;
    StartBroker();
    Subscriber sub(broker.port, "fleet/k/#");
    ASSERT_TRUE(sub.WaitSubscribed(5.0));
    ASSERT_TRUE(WaitUntil(20.0, [&] { return sub.On("fleet/k/measurement").size() >= 10; })) << p.err;
    EXPECT_FALSE(sub.On("fleet/k/identity").empty());
    p.Signal(SIGTERM);
    EXPECT_EQ(0, p.Wait(10.0)) << p.err;
    EXPECT_NE(std::string::npos, p.err.find("<6>kvormx-cli: MQTT: connected to 127.0.0.1:")) << p.err;

    const long printed = static_cast<long>(Lines(p.out).size());
    std::string status = RetainedStatus("fleet/k");
    EXPECT_EQ("offline", TextMember(status, "state"));
    EXPECT_EQ("watch stopped after " + std::to_string(printed) + " replies", TextMember(status, "text"));
    Subscriber late(broker.port, "fleet/k/counters");
    ASSERT_TRUE(WaitUntil(5.0, [&] { return !late.On("fleet/k/counters").empty(); }));
    std::string counters = late.On("fleet/k/counters").back();
    EXPECT_EQ(printed, Member(counters, "replies")) << counters;
    EXPECT_EQ(0, Member(counters, "missed"));
    EXPECT_EQ(1, Member(counters, "setups"));
    EXPECT_GE(Member(counters, "dropped"), 0);
}
