// Services that write every call into one shared journal, so tests see the order of calls
// across the three services. A session uses them when its options name Factory(); the journal
// lives as long as the object, which must outlive the session.
//     RecordingServices rec;
//     options.makeServices = rec.Factory();
//     ... run ...
//     EXPECT_EQ(rec.journal, (std::vector<std::string>{"ads.SetSdkKey key", ...}));
#pragma once

#include "game/services/GameServices.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class RecordingServices {
public:
    RecordingServices() = default;
    // Makes the recording services (counting how often), remembering the settings given.
    game::GameServices::Factory Factory() {
        return [this](const game::ServiceSettings& s) {
            ++made;
            settings = s;
            game::GameServices::Set set;
            set.ads = std::make_unique<Ads>(journal);
            set.attribution = std::make_shared<Attribution>(journal);
            set.analytics = std::make_unique<Analytics>(journal);
            return set;
        };
    }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    // Journal entries that start with `prefix`.
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of an entry. A longer prefix narrows the
        // result: "analytics.Report" finds each report, "analytics.Report started" only the level
        // starts.
        for (const std::string& e : journal)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    std::vector<std::string> journal;
    int made = 0;  // how many times the services were made
    game::ServiceSettings settings;  // what they were last made with

private:
    struct Ads : game::IAdMediation {
        explicit Ads(std::vector<std::string>& j) : journal(j) {}
        void SetSdkKey(const std::string& key) override { journal.push_back("ads.SetSdkKey " + key); }
        void SetUserId(const std::string& id) override { journal.push_back("ads.SetUserId " + id); }
        void SetVerboseLogging(bool on) override {
            journal.push_back(std::string("ads.SetVerboseLogging ") + (on ? "on" : "off"));
        }
        void Initialize() override { journal.push_back("ads.Initialize"); }
        std::vector<std::string>& journal;
    };
    struct Attribution : game::IAttribution {
        explicit Attribution(std::vector<std::string>& j) : journal(j) {}
        void Start(const game::AttributionConfig& c) override {
            // The whole configuration goes into one entry, with flags and comparisons written as 1
            // or 0, so a single string comparison notices a change in any of these fields:
            // "attribution.Start token=android-token production=1 allowSuppress=1 info=1
            // background=1".
            journal.push_back("attribution.Start token=" + c.appToken + " production=" +
                              std::to_string(c.environment == game::AttributionEnvironment::Production) +
                              " allowSuppress=" + std::to_string(c.allowSuppressLogLevel) +
                              " info=" + std::to_string(c.logLevel == game::AttributionLogLevel::Info) +
                              " background=" + std::to_string(c.sendInBackground));
        }
        void OnApplicationPause(bool paused) override {
            journal.push_back(std::string("attribution.Pause ") + (paused ? "on" : "off"));
        }
        std::vector<std::string>& journal;
    };
    struct Analytics : game::IAnalytics {
        explicit Analytics(std::vector<std::string>& j) : journal(j) {}
        void Initialize() override { journal.push_back("analytics.Initialize"); }
        void ReportProgression(game::ProgressionStatus status, std::string_view environment, std::string_view stage,
                               std::optional<std::string_view> value) override {
            std::string e = std::string("analytics.Report ") + game::ProgressionStatusName(status) + " " +
                            std::string(environment) + " " + std::string(stage);
            // The suffix appears only when a value was passed, so a value of "0" ("... Level 0
            // value=0") can be told from no value at all ("... Level 0").
            if (value) e += " value=" + std::string(*value);
            journal.push_back(e);
        }
        void OnApplicationPause(bool paused) override {
            journal.push_back(std::string("analytics.Pause ") + (paused ? "on" : "off"));
        }
        std::vector<std::string>& journal;
    };
};

}  // namespace testsupport
