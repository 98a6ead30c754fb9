#pragma once
// Drives the live weight from the event loop: one timer at the reading interval polls it,
// and `changed` tells the views when what they show has changed (so an idle screen does
// not repaint). A reading dialog takes the port for its length with a `Pause`.
#include <QObject>
#include <QTimer>
#include <string>

#include "scale/LiveWeight.h"

namespace scale {

class LiveWeightFeed final : public QObject {
    Q_OBJECT
public:
    explicit LiveWeightFeed(LiveWeight& live, QObject* parent = nullptr);
    ~LiveWeightFeed() override;

    LiveWeight& live() { return live_; }
    // Opens the port and starts polling.
    void start();
    // Closes the port and stops polling.
    void stop();

    // The live weight steps aside while this lives (the reading dialog owns the port).
    class Pause {
    public:
        explicit Pause(LiveWeightFeed* feed);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        LiveWeightFeed* feed_;
        bool wasRunning_ = false;
    };

    // One poll now (the timer's tick).
    void tick();

signals:
    void changed();

private:
    void publish();

    LiveWeight& live_;
    QTimer timer_;
    // What the views last showed.
    LiveState shownState_ = LiveState::Stopped;
    std::string shownText_;
};

}  // namespace scale
