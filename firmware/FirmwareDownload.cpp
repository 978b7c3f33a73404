/*
 * Downloads the two firmware images one after the other over HTTP and stores them as a pair. Start
 * resets the state and fetches image 0. OnReadyRead collects the body up to a size cap, and
 * OnReplyFinished checks it and then fetches image 1, fails, or writes both files through
 * StorePair, after which End emits Finished. which_ is both the index of the image in flight and
 * the running flag, with -1 meaning idle. Abort disconnects the reply first, so no Finished
 * follows it.
 */
#include "firmware/FirmwareDownload.h"

#include "firmware/FirmwareImagePair.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace firmware {

namespace {

// Index 0 is fetched first; which_ indexes both this table and bodies_.
const char* const kFiles[2] = {kImageFileA, kImageFileB};

QString PartPath(const QString& finalPath)
{
    return finalPath + QStringLiteral(".download");
}

// Writes and syncs the whole body; false (and no file left) on any failure.
bool WriteWhole(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The fsync puts the bytes on disk before the later rename can make them the live file.
    const bool written = file.write(body) == body.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

}  // namespace

FirmwareDownload::FirmwareDownload(QObject* parent) : QObject(parent) {}

FirmwareDownload::~FirmwareDownload()
{
    Abort();
}

QString FirmwareDownload::ConfiguredServer()
{
    const char* configured = std::getenv("CORVIK_FIRMWARE_SERVER");
    // An empty variable counts as unset.
    return configured && *configured ? QString::fromLocal8Bit(configured) : QString::fromLatin1(kDefaultServer);
}

QString FirmwareDownload::ObjectPath(const QString& fileName)
{
    return QStringLiteral("/corvik_upgrade/") + fileName;
}

bool FirmwareDownload::Start(const QString& server, const QString& folder)
{
    if (Running())
        return false;
    server_ = server;
    folder_ = folder;
    // Clearing here keeps the previous attempt's flag and bodies out of this run.
    storeFailed_ = false;
    bodies_[0].clear();
    bodies_[1].clear();
    Fetch(0);
    return true;
}

void FirmwareDownload::Fetch(int which)
{
    which_ = which;
    overflow_ = false;
    QNetworkRequest request(QUrl(QStringLiteral("http://") + server_ + ObjectPath(QString::fromLatin1(kFiles[which]))));
    // Caching is off both for loading and saving, so each fetch reads the server's current image.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(timeoutMs_);
    reply_ = manager_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &FirmwareDownload::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &FirmwareDownload::OnReplyFinished);
}

void FirmwareDownload::OnReadyRead()
{
    if (!reply_ || overflow_)
        return;
    QByteArray& body = bodies_[which_];
    // One byte more than the limit is enough to know the body does not fit.
    body += reply_->read(kMaxBodyBytes + 1 - body.size());
    if (body.size() > kMaxBodyBytes) {
        overflow_ = true;
        reply_->abort();
    }
}

bool FirmwareDownload::BodyComplete(QNetworkReply& reply) const
{
    if (overflow_ || reply.error() != QNetworkReply::NoError)
        return false;
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return false;
    // A body shorter than announced was cut off, whatever the transport reported.
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    // For example, 5000 bytes announced but 4096 received gives false; with no Content-Length,
    // only the error and the status decide.
    return !announced.isValid() || announced.toLongLong() == bodies_[which_].size();
}

void FirmwareDownload::OnReplyFinished()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    // Disconnected before anything else, so a late signal from this reply cannot run these
    // handlers again.
    reply->disconnect(this);
    if (!overflow_)
        bodies_[which_] += reply->readAll();
    // readAll may push the body past the limit, so the size is checked again here.
    const bool complete = BodyComplete(*reply) && bodies_[which_].size() <= kMaxBodyBytes;
    reply->deleteLater();
    if (!complete)
        End(false);
    else if (which_ == 0)
        Fetch(1);
    else {
        storeFailed_ = !StorePair();
        End(!storeFailed_);
    }
}

bool FirmwareDownload::StorePair()
{
    QString finals[2];
    for (int i = 0; i < 2; ++i) {
        finals[i] = QDir(folder_).filePath(QString::fromLatin1(kFiles[i]));
        // Part files come first, so the final files are not touched until both bodies are written;
        // a failed second write also removes the first part file.
        if (!WriteWhole(PartPath(finals[i]), bodies_[i])) {
            if (i == 1)
                QFile::remove(PartPath(finals[0]));
            return false;
        }
    }
    // Both are on disk: each rename replaces its file in one step.
    for (int i = 0; i < 2; ++i) {
        if (std::rename(QFile::encodeName(PartPath(finals[i])).constData(), QFile::encodeName(finals[i]).constData())
            != 0) {
            // A failed rename removes its own part file, and a failure on the first rename also
            // removes the second part file, which had not yet been renamed.
            QFile::remove(PartPath(finals[i]));
            if (i == 0)
                QFile::remove(PartPath(finals[1]));
            return false;
        }
    }
    return true;
}

void FirmwareDownload::End(bool ok)
{
    // Running is false before Finished is emitted, so a slot on Finished may call Start again.
    which_ = -1;
    bodies_[0].clear();
    bodies_[1].clear();
    emit Finished(ok);
}

void FirmwareDownload::Abort()
{
    // Disconnecting before abort keeps the finished signal that abort raises away from
    // OnReplyFinished, so no Finished is emitted; the destructor relies on this.
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    which_ = -1;
}

}  // namespace firmware
