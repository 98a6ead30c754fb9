/*
 * Plays PCM sounds on ALSA's default device from a single background thread. play() hands the
 * newest sound to run() through pending_ under mu_ and bumps generation_; run() takes it, plays it
 * with the lock released in playNow(), then raises finished_ and wakes waiters. playNow() checks
 * generation_ and stop_ as it goes, so a newer sound or the destructor cuts the current one short.
 * A waiting caller is released when finished_ reaches its generation, when the player stops, or
 * after the sound's length plus two seconds.
 */
#include "platform/AlsaSound.h"

#include <alsa/asoundlib.h>

#include <chrono>

namespace platform {

namespace {

// Swallows every message the ALSA library would print.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaSound::AlsaSound() {
    // ALSA reports a missing device on stderr; a workstation without sound is normal.
    snd_lib_error_set_handler(quietAlsa);
    thread_ = std::thread([this] { run(); });
}

AlsaSound::~AlsaSound() {
    {
        std::lock_guard<std::mutex> g(mu_);
        stop_ = true;
        // Bumping generation_ makes a sound still playing see itself superseded, so playNow drops
        // it at once and the join does not wait for it to end.
        ++generation_;
    }
    cv_.notify_all();
    thread_.join();
}

void AlsaSound::playFile(const std::string& path, bool wait) {
    auto pcm = loadWav(path);
    if (!pcm) return;
    play(std::make_shared<const PcmSound>(std::move(*pcm)), wait);
}

void AlsaSound::tone(int frequencyHz, int durationMs) {
    play(std::make_shared<const PcmSound>(makeTone(frequencyHz, durationMs)), true);
}

void AlsaSound::play(std::shared_ptr<const PcmSound> sound, bool wait) {
    // A 0.5 s tone waits at most 2.5 s, so a stalled device cannot hold the caller longer.
    const auto limit = std::chrono::duration<double>(sound->seconds() + 2.0);
    std::unique_lock<std::mutex> l(mu_);
    const std::uint64_t gen = ++generation_;
    // A sound run() has not yet taken is replaced here and never plays; its waiter is still
    // released, because finished_ later reaches the newer, larger generation.
    pending_ = std::move(sound);
    cv_.notify_all();
    if (wait) cv_.wait_for(l, limit, [&] { return finished_ >= gen || stop_; });
}

void AlsaSound::run() {
    std::unique_lock<std::mutex> l(mu_);
    for (;;) {
        cv_.wait(l, [&] { return stop_ || pending_; });
        if (stop_) return;
        auto sound = std::move(pending_);
        // Read under the same lock as pending_, so gen belongs to the sound just taken.
        const std::uint64_t gen = generation_;
        l.unlock();
        playNow(*sound, gen);
        l.lock();
        // finished_ only grows, so every generation up to gen counts as ended.
        if (finished_ < gen) finished_ = gen;
        cv_.notify_all();
    }
}

void AlsaSound::playNow(const PcmSound& sound, std::uint64_t generation) {
    auto superseded = [&] {
        std::lock_guard<std::mutex> g(mu_);
        return generation_ != generation || stop_;
    };
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking: a busy or missing device must not hold the player up.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    // 16-bit little-endian interleaved samples with ALSA resampling allowed and 0.2 s latency; a
    // rate or channel count the device rejects plays nothing.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.rate), 1, 200000) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    // One deadline, the sound's length plus one second, bounds both the write loop and the
    // play-out wait below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(sound.seconds() + 1.0);
    const std::int16_t* p = sound.samples.data();
    // Frames, not samples: 2000 samples in stereo are 1000 frames.
    snd_pcm_uframes_t left = sound.samples.size() / static_cast<size_t>(sound.channels);
    while (left > 0 && !superseded() && std::chrono::steady_clock::now() < deadline) {
        // At most 1024 frames per write, so a newer sound is noticed between small chunks.
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, p, std::min<snd_pcm_uframes_t>(left, 1024));
        // The non-blocking device is full: wait up to 50 ms for room, then try again.
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, 50);
            continue;
        }
        if (n < 0) {
            // Recovers an underrun or suspend quietly; a failure that cannot be recovered ends the
            // sound.
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
            continue;
        }
        // n frames advance the pointer by n times the channel count in samples.
        p += n * sound.channels;
        left -= static_cast<snd_pcm_uframes_t>(n);
    }
    if (superseded()) {
        snd_pcm_drop(pcm);
    } else {
        // Let the queued samples play out, within the sound's own length.
        while (snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING && !superseded() &&
               std::chrono::steady_clock::now() < deadline) {
            snd_pcm_sframes_t delay = 0;
            // The delay is the frames still queued; stop when none remain or the query fails.
            if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        snd_pcm_drop(pcm);
    }
    snd_pcm_close(pcm);
}

}  // namespace platform
