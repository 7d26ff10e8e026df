#ifndef FIELDMARK_TESTS_TTESTPEER_H
#define FIELDMARK_TESTS_TTESTPEER_H

#include <dirent.h>
#include <stdint.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MessageExchange.h"
#include "TestSupport.h"

// The navigation application's side of the message files, in a thread of the
// test (where a process is wanted, the tests run `fieldmark-sim nav`): takes
// every request "Fieldmark.{peer}.{pid}.{id}" from aRunFolder (a host path
// ending in '/'), deletes it, answers with the two names swapped and keeps
// the request lines in order. A command named in SetReply gets that reply,
// any other "0|"; one named in SetSilent is taken but never answered; for one
// named in SetVanishing the marker is written without its message, as if the
// message had gone between the two.
class TTestPeer
    {
public:
    // Answers from construction on unless aStartNow is false (then Start).
    explicit TTestPeer(const std::string& aRunFolder, bool aStartNow = true) : iRunFolder(aRunFolder), iRunning(false)
        {
        if (aStartNow)
            {
            Start();
            }
        }
    ~TTestPeer() { Stop(); }
    TTestPeer(const TTestPeer&) = delete;
    TTestPeer& operator=(const TTestPeer&) = delete;

    void Start()
        {
        if (!iRunning)
            {
            iRunning = true;
            iThread = std::thread([this]() { Loop(); });
            }
        }
    void Stop()
        {
        if (iRunning)
            {
            iRunning = false;
            iThread.join();
            }
        }

    void SetReply(const std::string& aCommand, const std::string& aReply)
        {
        std::lock_guard<std::mutex> tmpLock(iMutex);
        iReplies[aCommand] = aReply;
        iSilent.erase(aCommand);
        }
    // aCommand is taken but never answered (until SetReply names it again).
    void SetSilent(const std::string& aCommand)
        {
        std::lock_guard<std::mutex> tmpLock(iMutex);
        iSilent.insert(aCommand);
        }
    void SetVanishing(const std::string& aCommand)
        {
        std::lock_guard<std::mutex> tmpLock(iMutex);
        iVanishing.insert(aCommand);
        }
    std::vector<std::string> Requests()
        {
        std::lock_guard<std::mutex> tmpLock(iMutex);
        return iRequests;
        }
    void ClearRequests()
        {
        std::lock_guard<std::mutex> tmpLock(iMutex);
        iRequests.clear();
        }
    bool Sent(const std::string& aLine)
        {
        for (const std::string& tmpLine : Requests())
            {
            if (tmpLine == aLine)
                {
                return true;
                }
            }
        return false;
        }

private:
    static constexpr const char KOwnName[] = "Fieldmark.";
    static constexpr const char KMarkerSuffix[] = ".finished";

    void Loop()
        {
        while (iRunning)
            {
            for (const std::string& tmpStem : Markers())
                {
                Answer(tmpStem);
                }
            usleep(1000);
            }
        }

    // The stems of the request markers in the folder now.
    std::vector<std::string> Markers() const
        {
        std::vector<std::string> tmpStems;
        DIR* tmpDir = opendir(iRunFolder.c_str());
        if (tmpDir == nullptr)
            {
            return tmpStems;
            }
        const std::string tmpOwn = KOwnName;
        const std::string tmpSuffix = KMarkerSuffix;
        while (const dirent* tmpEntry = readdir(tmpDir))
            {
            const std::string tmpName = tmpEntry->d_name;
            if (tmpName.compare(0, tmpOwn.size(), tmpOwn) == 0 && tmpName.size() > tmpOwn.size() + tmpSuffix.size()
                && tmpName.compare(tmpName.size() - tmpSuffix.size(), tmpSuffix.size(), tmpSuffix) == 0)
                {
                tmpStems.push_back(tmpName.substr(0, tmpName.size() - tmpSuffix.size()));
                }
            }
        closedir(tmpDir);
        return tmpStems;
        }

    // aStem is Fieldmark.{peer}.{pid}.{id}: read, delete, reply as
    // {peer}.Fieldmark.{pid}.{id}.
    void Answer(const std::string& aStem)
        {
        const size_t tmpStart = sizeof(KOwnName) - 1;
        const size_t tmpPeerEnd = aStem.find('.', tmpStart);
        if (tmpPeerEnd == std::string::npos)
            {
            return;
            }
        const std::string tmpReplyStem =
            iRunFolder + aStem.substr(tmpStart, tmpPeerEnd - tmpStart) + ".Fieldmark" + aStem.substr(tmpPeerEnd);
        const std::string tmpMessage = ReadWholeFile(iRunFolder + aStem + ".message");
        unlink((iRunFolder + aStem + KMarkerSuffix).c_str());
        unlink((iRunFolder + aStem + ".message").c_str());
        std::string tmpLine = tmpMessage.substr(0, tmpMessage.find('\0'));
        if (!tmpLine.empty() && tmpLine.back() == '|')
            {
            tmpLine.pop_back();
            }
        std::string tmpReply = "0|";
        bool tmpVanish = false;
        bool tmpSilent = false;
            {
            std::lock_guard<std::mutex> tmpLock(iMutex);
            iRequests.push_back(tmpLine);
            const std::string tmpCommand = tmpLine.substr(0, tmpLine.find('|'));
            const auto tmpFound = iReplies.find(tmpCommand);
            if (tmpFound != iReplies.end())
                {
                tmpReply = tmpFound->second;
                }
            tmpVanish = iVanishing.count(tmpCommand) != 0;
            tmpSilent = iSilent.count(tmpCommand) != 0;
            }
        if (tmpSilent)
            {
            return;
            }
        if (!tmpVanish)
            {
            WriteWholeFile(tmpReplyStem + ".message", tmpReply + std::string(1, '\0'));
            }
        WriteWholeFile(tmpReplyStem + KMarkerSuffix, KMarkerBytes);
        }

    const std::string iRunFolder;
    std::atomic<bool> iRunning;
    std::mutex iMutex;
    std::map<std::string, std::string> iReplies;
    std::set<std::string> iSilent;
    std::set<std::string> iVanishing;
    std::vector<std::string> iRequests;
    std::thread iThread;
    };

#endif
