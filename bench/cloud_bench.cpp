#include <benchmark/benchmark.h>

#include "cloud/cloud_api.h"
#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "platform/fake/memory_keyring.h"
#include "platform/posix/getrandom_source.h"
#include "platform/posix/keyring_sealer.h"
#include "records/cloud_session.h"
#include "records/json.h"
#include "support/bench_context.h"
#include "support/cloud_test_context.h"

// What the cloud account adds to a command besides the network: sealing and unsealing the saved
// session, and one authenticated call to a service on loopback with a session that needs no
// refresh.
namespace torlu::bench {
namespace {

// The key in a keyring in memory: the cipher and the record, without the keyring's round trip.
void BM_SealSession(benchmark::State& state) {
    testing::CloudTestContext t;
    const Session session = t.fresh_session();
    for (auto _ : state) {
        auto sealed = cloud::dpapi_protect(t.context, serialize_session(session));
        benchmark::DoNotOptimize(sealed);
    }
}
BENCHMARK(BM_SealSession);

void BM_UnsealSession(benchmark::State& state) {
    testing::CloudTestContext t;
    const std::string sealed =
        *cloud::dpapi_protect(t.context, serialize_session(t.fresh_session()));
    for (auto _ : state) {
        auto session = cloud::load_saved_session(t.context, sealed);
        benchmark::DoNotOptimize(session);
    }
}
BENCHMARK(BM_UnsealSession);

// With no keyring answering, every unseal reads the key file too.
void BM_UnsealSessionWithKeyFile(benchmark::State& state) {
    BenchTempDir dir;
    platform::MemoryKeyring keyring;
    keyring.failure = platform::KeyringFailure::NoService;
    platform::GetrandomSource random;
    platform::KeyringSealer sealer(keyring, dir / "OrvaneTorluKey" / "sealing.key", random);
    testing::CloudTestContext t;
    const std::string sealed = *sealer.seal(serialize_session(t.fresh_session()));
    for (auto _ : state) {
        auto plain = sealer.unseal(sealed);
        benchmark::DoNotOptimize(plain);
    }
}
BENCHMARK(BM_UnsealSessionWithKeyFile);

// The whole call: read and unseal the session file, resolve the address, build a client, POST on
// loopback and read the JSON answer.
void BM_CloudApiRequest(benchmark::State& state) {
    testing::CloudTestContext t;
    t.save_session(t.fresh_session());
    t.service.answer("/v1/ask", 200, R"({"headline":"Back to the report","body":"b"})");
    const OrderedJson body = OrderedJson::parse(R"({"question":"where was I","localThreads":[]})");
    for (auto _ : state) {
        auto answer = cloud::cloud_api_request(t.context, "POST", "/v1/ask", body);
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CloudApiRequest)->UseRealTime();

}  // namespace
}  // namespace torlu::bench
