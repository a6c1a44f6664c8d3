#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "records/cloud_session.h"
#include "support/fake_cloud_service.h"
#include "support/test_context.h"

namespace torlu::testing {

// The refresh token a refresh answer hands out in place of the saved one.
inline const std::string kNewRefreshToken(43, 'N');

// A TestContext whose cloud service is a FakeCloudService on loopback (ORVANE_CLOUD_SYNC_URL
// points at it), with helpers to put a sealed session in place and to look at the files.
struct CloudTestContext : TestContext {
    CloudTestContext() {
        env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        std::filesystem::create_directories(database.database_folder());
    }

    // A session that is valid for the fake service for the next ten minutes.
    Session fresh_session() const {
        Session session;
        session.token = "access-1";
        session.tenant_id = "tenant-1";
        session.email = "user@example.com";
        session.refresh_token = std::string(43, 'r');
        session.expires_in = 900;
        session.expires_at = clock.now_unix() + 600;
        session.hkdf_salt = "salt";
        session.device_id = "torlu-device";
        session.sealed_at = clock.now_unix();
        return session;
    }

    void save_session(const Session& session) {
        auto written = cloud::write_sealed_file(context, cloud::session_file_path(context),
                                                serialize_session(session));
        if (!written) {
            throw std::runtime_error(written.error());
        }
    }

    // The saved session as it is on disk now, unsealed.
    Session saved_session() const {
        auto session = cloud::load_session_file(context);
        if (!session) {
            throw std::runtime_error(session.error());
        }
        return *session;
    }

    // The raw (sealed) bytes of a file, for byte-for-byte comparisons.
    static std::string file_bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    FakeCloudService service;
};

}  // namespace torlu::testing
