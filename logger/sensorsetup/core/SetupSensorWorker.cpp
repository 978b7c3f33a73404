/*
 * Runs one background thread that serves the dialog's jobs and reads its channel every
 * kReadPeriodMs, all under mutex_. Submit, SetChannel and RequestStop set shared fields and wake
 * the thread. Run takes a waiting job first, then a due reading, and otherwise waits. Results wait
 * in sample_ and outcome_, notify_ is called without the lock held, and the dialog collects them
 * with TakeSample and TakeOutcome. The destructor stops and joins the thread.
 */
#include "logger/sensorsetup/core/SetupSensorWorker.h"

#include <chrono>

#include "logger/sensorsetup/core/SensorSetupRules.h"

namespace sensorsetup {

SetupSensorWorker::SetupSensorWorker(SetupSensor& sensor, Notify notify)
    : sensor_(sensor), notify_(std::move(notify))
{
}

SetupSensorWorker::~SetupSensorWorker()
{
    RequestStop();
    Join();
}

bool SetupSensorWorker::Start(int channel)
{
    // A thread still joinable, whether running or not yet joined, refuses a second start.
    if (thread_.Joinable())
        return false;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        channel_ = channel;
        readNow_ = channel >= 0;
    }
    // ended_ is cleared before the thread exists, so Ended() cannot report the end of a run that
    // has not begun.
    ended_.store(false, std::memory_order_release);
    // The thread ends on stop_, which also wakes it; the worker's own stop flag is not needed.
    if (!thread_.Start([this](const std::atomic<bool>&) { Run(); })) {
        ended_.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

void SetupSensorWorker::SetChannel(int channel)
{
    {
        std::lock_guard lock(mutex_);
        // A worker started with -1 never begins reading here, and the same channel changes
        // nothing.
        if (channel_ < 0 || channel == channel_)
            return;
        channel_ = channel;
        readNow_ = true;
        // A sample of the previous channel that was not yet taken is dropped.
        sample_.reset();
    }
    wake_.notify_all();
}

bool SetupSensorWorker::Submit(Job job)
{
    {
        std::lock_guard lock(mutex_);
        // This refuses a job after a stop, an empty function, or a second job while one waits or
        // runs.
        if (stop_ || job_ || jobRunning_ || !job)
            return false;
        job_ = std::move(job);
    }
    wake_.notify_all();
    return true;
}

std::optional<LiveSample> SetupSensorWorker::TakeSample()
{
    std::lock_guard lock(mutex_);
    // Taking the sample empties it, so each sample is handed over once.
    std::optional<LiveSample> sample = std::move(sample_);
    sample_.reset();
    return sample;
}

std::optional<JobOutcome> SetupSensorWorker::TakeOutcome()
{
    std::lock_guard lock(mutex_);
    std::optional<JobOutcome> outcome = std::move(outcome_);
    outcome_.reset();
    return outcome;
}

void SetupSensorWorker::RequestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void SetupSensorWorker::Join()
{
    thread_.Join();
}

void SetupSensorWorker::Run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextRead = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (job_) {
            Job job = std::move(*job_);
            job_.reset();
            jobRunning_ = true;
            // The lock is released while the job runs, so the dialog's calls are not held up for
            // seconds. jobRunning_ keeps Submit refusing meanwhile.
            lock.unlock();
            JobOutcome outcome = job(sensor_);
            lock.lock();
            jobRunning_ = false;
            outcome_ = std::move(outcome);
            lock.unlock();
            // Without the lock held, the callback may call TakeOutcome without deadlock.
            notify_();
            lock.lock();
            continue;
        }
        if (channel_ >= 0 && (readNow_ || Clock::now() >= nextRead)) {
            const int channel = channel_;
            readNow_ = false;
            lock.unlock();
            LiveSample sample = Read(channel);
            lock.lock();
            // The period counts from the end of the reading, so a slow read delays the next one.
            nextRead = Clock::now() + std::chrono::milliseconds(kReadPeriodMs);
            // A reading of a channel the dialog has left is of no use to it.
            if (channel != channel_)
                continue;
            sample_ = sample;
            lock.unlock();
            notify_();
            lock.lock();
            continue;
        }
        // With a channel, the thread waits until the next reading is due or a wake-up; without
        // one, it waits only for a wake-up.
        if (channel_ >= 0)
            wake_.wait_until(lock, nextRead);
        else
            wake_.wait(lock);
    }
    lock.unlock();
    // ended_ is set before the last notify_, so the dialog sees Ended() when it is called.
    ended_.store(true, std::memory_order_release);
    notify_();
}

LiveSample SetupSensorWorker::Read(int channel)
{
    LiveSample sample;
    sample.channel = channel;
    SingleReading reading;
    const devicelink::SensorAccessRecord* record = sensor_.FindRecord(channel);
    // A missing record or a failed read still yields a sample, with read false.
    if (!record || !sensor_.ReadSingle(channel, reading))
        return sample;
    const int32_t family = sensor_.State(channel).sensorFamily;
    sample.read = true;
    sample.reading.value = reading.values[0];
    sample.reading.secondValue = reading.secondValues[0];
    // Only the first element of each array of the reading is used.
    sample.reading.raw = sensorsetup::HostOrderRaw(reading.raws[0], *record, family);
    sample.reading.secondRaw = sensorsetup::HostOrderRaw(reading.secondRaws[0], *record, family);
    return sample;
}

}  // namespace sensorsetup
