/*
 * Couples a LiveWeight to the Qt event loop. A coarse timer calls tick, each tick polls once, and
 * publish emits changed only when the state or the weight text differs from what it last
 * published. Pause is a scope guard: it stops a running feed and starts it again when it is
 * destroyed.
 */
#include "scale/LiveWeightFeed.h"

namespace scale {

LiveWeightFeed::LiveWeightFeed(LiveWeight& live, QObject* parent) : QObject(parent), live_(live) {
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &LiveWeightFeed::tick);
}

LiveWeightFeed::~LiveWeightFeed() { live_.stop(); }

void LiveWeightFeed::start() {
    live_.start();
    // The interval never drops below 50 ms, even for a smaller timerMs.
    timer_.start(std::max(50, live_.pollMs()));
    publish();
}

void LiveWeightFeed::stop() {
    timer_.stop();
    live_.stop();
    publish();
}

void LiveWeightFeed::tick() {
    live_.poll();
    publish();
}

void LiveWeightFeed::publish() {
    std::string text = live_.weightText();
    if (live_.state() == shownState_ && text == shownText_) return;
    shownState_ = live_.state();
    shownText_ = std::move(text);
    emit changed();
}

LiveWeightFeed::Pause::Pause(LiveWeightFeed* feed) : feed_(feed) {
    if (!feed_) return;
    wasRunning_ = feed_->live().started();
    // A feed that was already stopped is left alone and is not started by the destructor either.
    if (wasRunning_) feed_->stop();
}

LiveWeightFeed::Pause::~Pause() {
    if (feed_ && wasRunning_) feed_->start();
}

}  // namespace scale
