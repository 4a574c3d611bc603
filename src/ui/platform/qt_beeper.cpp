// The beep: 16-bit samples of a sine tone generated into a buffer and played
// by a QAudioSink. The sink pulls from the buffer on its own, so Beep returns
// at once; the sink and its buffer are released when the tone has played.
// Without an audio output the toolkit's beep stands in.
#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QPointer>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "ui/platform/qt_platform.h"

namespace {

// Renders the whole tone in advance as interleaved samples. The format must be Float or Int16:
// anything but Float is written as 16-bit values, while the buffer is sized by bytesPerSample, so
// another sample type would not match it. Beep sees to this before the call.
QByteArray MakeTone(const QAudioFormat& format, int nFrequencyHz, int nDurationMs) {
    const int nRate = format.sampleRate();
    const int nChannels = format.channelCount();
    // Widened before multiplying, since one minute at 48000 Hz already gives 2,880,000,000, too
    // much for a 32-bit int. For 100 ms the result is 4800 frames.
    const long long nFrames = static_cast<long long>(nRate) * nDurationMs / 1000;
    QByteArray data;
    data.resize(static_cast<qsizetype>(nFrames * nChannels * format.bytesPerSample()));
    char* pOut = data.data();
    // A short fade at both ends keeps the tone free of clicks.
    const long long nFade = std::max<long long>(1, nRate / 200);
    for (long long i = 0; i < nFrames; ++i) {
        double dGain = 0.3;
        // At 48000 Hz nFade is 240 frames, or 5 ms, so frame 120 has half the gain, 0.15, and the
        // last frame 1/240 of it. In a tone shorter than two fades the fade-in wins where they
        // overlap.
        if (i < nFade) {
            dGain *= static_cast<double>(i) / static_cast<double>(nFade);
        } else if (nFrames - i < nFade) {
            dGain *= static_cast<double>(nFrames - i) / static_cast<double>(nFade);
        }
        const double dSample = dGain * std::sin(2.0 * std::numbers::pi * nFrequencyHz *
                                                static_cast<double>(i) / nRate);
        for (int c = 0; c < nChannels; ++c) {
            if (format.sampleFormat() == QAudioFormat::Float) {
                const float f = static_cast<float>(dSample);
                // Copied bytewise because pOut is a plain char pointer with no promise of
                // alignment for the sample type.
                std::memcpy(pOut, &f, sizeof f);
                pOut += sizeof f;
            } else {
                // The gain of 0.3 keeps the peak near 9830, well inside the range of qint16.
                const auto n = static_cast<qint16>(std::lround(dSample * 32767.0));
                std::memcpy(pOut, &n, sizeof n);
                pOut += sizeof n;
            }
        }
    }
    return data;
}

}  // namespace

struct CQtBeeper::CImpl {
    struct CTone {
        // Becomes null by itself if the sink is destroyed elsewhere, whereas pBuffer is a plain
        // pointer that this struct's holder must delete.
        QPointer<QAudioSink> pSink;
        QBuffer* pBuffer = nullptr;
    };
    std::vector<CTone> tones;

    // Frees tones that have ended or failed to start. It runs at the start of each Beep, so a
    // finished tone stays in the list until the next one or until the destructor.
    void ReleaseFinished() {
        for (auto it = tones.begin(); it != tones.end();) {
            if (!it->pSink || it->pSink->state() == QAudio::StoppedState ||
                it->pSink->state() == QAudio::IdleState) {
                // The sink goes before the buffer it reads from.
                delete it->pSink.data();
                delete it->pBuffer;
                it = tones.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Cuts off tones that are still playing, since their buffers go with them.
    ~CImpl() {
        for (CTone& tone : tones) {
            if (tone.pSink) {
                tone.pSink->stop();
                delete tone.pSink.data();
            }
            delete tone.pBuffer;
        }
    }
};

CQtBeeper::CQtBeeper() : m_pImpl(std::make_unique<CImpl>()) {}

// Defined here because unique_ptr needs the complete CImpl to delete it, and the header only
// declares that type.
CQtBeeper::~CQtBeeper() = default;

void CQtBeeper::Beep(int nFrequencyHz, int nDurationMs) {
    m_pImpl->ReleaseFinished();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || nFrequencyHz <= 0 || nDurationMs <= 0) {
        QApplication::beep();
        return;
    }
    QAudioFormat format;
    format.setSampleRate(
        device.preferredFormat().sampleRate() > 0 ? device.preferredFormat().sampleRate() : 48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        // Second try, with the device's own rate and channels. Samples other than Float are forced
        // to Int16, the other type MakeTone can write, and that change is why support is checked
        // again.
        format = device.preferredFormat();
        if (format.sampleFormat() != QAudioFormat::Float) {
            format.setSampleFormat(QAudioFormat::Int16);
        }
        if (!device.isFormatSupported(format)) {
            QApplication::beep();
            return;
        }
    }
    auto* pBuffer = new QBuffer();
    pBuffer->setData(MakeTone(format, nFrequencyHz, nDurationMs));
    pBuffer->open(QIODevice::ReadOnly);
    auto* pSink = new QAudioSink(device, format);
    CImpl* pImpl = m_pImpl.get();
    // The sink turns idle when the buffer is used up. It is only stopped here, not deleted, as
    // this runs inside the sink's own signal; ReleaseFinished deletes it later.
    QObject::connect(pSink, &QAudioSink::stateChanged, pSink, [pSink](QAudio::State state) {
        if (state == QAudio::IdleState) {
            pSink->stop();
        }
    });
    // Listed before it starts, so a sink that fails to start still has an owner and is released
    // like a finished one.
    pImpl->tones.push_back({pSink, pBuffer});
    pSink->start(pBuffer);
    if (pSink->error() != QAudio::NoError) {
        QApplication::beep();
    }
}
