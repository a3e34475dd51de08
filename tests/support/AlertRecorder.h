#pragma once

#include "host/Alert.h"

#include <vector>

// Records the message boxes shown while it lives, in place of showing them; each is answered 1.
class AlertRecorder {
public:
    AlertRecorder() {
        host::Alert::setStandInForTesting([this](host::Alert::Request const& r) {
            alerts.push_back(r);
            return 1;
        });
    }
    ~AlertRecorder() { host::Alert::setStandInForTesting({}); }
    AlertRecorder(AlertRecorder const&) = delete;
    AlertRecorder& operator=(AlertRecorder const&) = delete;

    std::vector<host::Alert::Request> alerts;
};
