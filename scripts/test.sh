#!/usr/bin/env bash
# Sets up a fresh machine, builds the sanitized tree and runs every test, then runs each fuzz
# target for a short fixed time.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh" debug
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# The threaded tests once more under ThreadSanitizer; a data race fails the run.
"$top/scripts/build.sh" tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/RizuDuvadudovaTests" \
  --gtest_color=no --gtest_filter='ClassFactory*:YThread*:YCondition*:YWaitHandle*:YTime*:YIOLoop*:YSocketPollEpoll*:YMultipleHandleWait*:YPerform*:YCallback*:YOperationQueue*:YNotificationCenter*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/SocketsTests" \
  --gtest_color=no --gtest_filter='YSocketInputStream*:YSocketOutputStream*:YServerSocket*:YIO*:YDestStreamingBuffer*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/SSHTests" --gtest_color=no
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/ProxyClientsTests" --gtest_color=no
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/RFBTests" \
  --gtest_color=no --gtest_filter='RFBNetworkDest*:RFBApple*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/RFBSessionTests" \
  --gtest_color=no --gtest_filter='RFBConnectionLive*:RFBConnectionReconnectLive*:RFBConnectionFakeServer*:Servers/RFBConnectionServersLive*:RFBConnectionClipboard*:RFBConnectionInput*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/RemoteConnectionTests" \
  --gtest_color=no --gtest_filter='HVConnectorSSH*:HVRemoteConnector.SSH*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/RFBSessionTests" \
  --gtest_color=no --gtest_filter='RFBConnectionSSH*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/GLToolkitTests" --gtest_color=no --gtest_filter='YGLRenderManagerTest.*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/RDPPortabilityTests" --gtest_color=no --gtest_filter='WinSynch*:WinThread*:WinCriticalSection*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/MediaTests" --gtest_color=no --gtest_filter='YMediaSampleBufferPool*:YMediaSamplesBuffer*:YMediaJitterBuffer*'
"$top/scripts/fuzz.sh"
