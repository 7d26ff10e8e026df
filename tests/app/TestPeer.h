#ifndef FIELDMARK_TESTS_APP_TESTPEER_H
#define FIELDMARK_TESTS_APP_TESTPEER_H

#include <stdint.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

// The navigation application's side of the message files, in a thread of the
// test: answers every request of the layer "Fieldmark" -> "nav" (pid 77) and
// keeps the request lines in order. A command named in SetReply gets that
// reply, any other "0|"; for a command named in SetVanishing it writes the
// marker but no message, as if the message had gone between the two.
class TTestPeer
    {
public:
    explicit TTestPeer(const std::string& aRunFolder) : iRunFolder(aRunFolder), iStop(false)
        {
        iThread = std::thread([this]() { Loop(); });
        }
    ~TTestPeer()
        {
        iStop = true;
        iThread.join();
        }
    void SetReply(const std::string& aCommand, const std::string& aReply)
        {
        std::lock_guard<std::mutex> tmpLock(iMutex);
        iReplies[aCommand] = aReply;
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
    // Looks for the markers of the next request ids by name: the layer of a
    // test numbers its requests 1, 2, 3 ... (a test may go on with a layer
    // that an earlier peer answered).
    void Loop()
        {
        uint32_t tmpNextId = 1;
        while (!iStop)
            {
            for (uint32_t tmpId = tmpNextId; tmpId < tmpNextId + 64; ++tmpId)
                {
                const std::string tmpNumbers = "77." + std::to_string(tmpId);
                if (access((iRunFolder + "Fieldmark.nav." + tmpNumbers + ".finished").c_str(), F_OK) == 0)
                    {
                    Answer("Fieldmark.nav." + tmpNumbers, "nav.Fieldmark." + tmpNumbers);
                    tmpNextId = tmpId + 1;
                    break;
                    }
                }
            usleep(1000);
            }
        }
    void Answer(const std::string& aStem, const std::string& aReplyStem)
        {
        const std::string tmpMessage = ReadWholeFile(iRunFolder + aStem + ".message");
        unlink((iRunFolder + aStem + ".finished").c_str());
        unlink((iRunFolder + aStem + ".message").c_str());
        std::string tmpLine = tmpMessage.substr(0, tmpMessage.find('\0'));
        if (!tmpLine.empty() && tmpLine.back() == '|')
            {
            tmpLine.pop_back();
            }
        std::string tmpReply = "0|";
        bool tmpVanish = false;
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
            }
        if (!tmpVanish)
            {
            WriteWholeFile(iRunFolder + aReplyStem + ".message", tmpReply + std::string(1, '\0'));
            }
        WriteWholeFile(iRunFolder + aReplyStem + ".finished", std::string("finish\n\0", 8));
        }

    std::string iRunFolder;
    std::atomic<bool> iStop;
    std::mutex iMutex;
    std::map<std::string, std::string> iReplies;
    std::set<std::string> iVanishing;
    std::vector<std::string> iRequests;
    std::thread iThread;
    };

#endif
