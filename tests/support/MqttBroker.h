#pragma once

#include "support/Processes.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// A mosquitto of the test's own on a free loopback port, its configuration and its saved
// sessions in `folder`, so that a subscriber's session outlives a stop and a start.
class MqttBroker {
public:
    // `more`: further listeners and their settings, after the plain one on `port`.
    explicit MqttBroker(std::filesystem::path brokerFolder, const std::string& more = "")
        : folder(std::move(brokerFolder)), port(freePort()) {
        const passwd* user = ::getpwuid(::getuid());
        std::ofstream(folder / "mosquitto.conf")
            << "listener " << port << " 127.0.0.1\n"
            << "allow_anonymous true\n"
            << "persistence true\n"
            << "max_queued_messages 10000\n" // for a subscriber away, as much as a backlog
            << "persistence_location " << folder.string() << "/\n"
            << "log_dest file " << (folder / "mosquitto.log").string() << "\n"
            << "log_type all\n"
            << "user " << (user ? user->pw_name : "root") << "\n"
            << more;
        start();
    }
    ~MqttBroker() { stop(); }

    static bool available() { return programsFound({"mosquitto"}); }
    // Whether a client has subscribed to `topic`, as the broker's log says.
    bool subscribed(const std::string& topic) const {
        return readWholeFile(folder / "mosquitto.log").find("\t" + topic + " (QoS 1)") !=
               std::string::npos;
    }
    std::string url(const std::string& topic) const {
        return "mqtt://127.0.0.1:" + std::to_string(port) + "/" + topic;
    }
    // Started again on the same port.
    void start() {
        process = std::make_unique<BackgroundProcess>(
            "mosquitto -c '" + (folder / "mosquitto.conf").string() + "' 2>/dev/null");
        waitFor([this] { return answers(); }, 10);
    }
    // Ended as a service manager ends it, its sessions saved.
    void stop() {
        if (!process) return;
        process->signalLeader(SIGTERM);
        process->wait(10);
        process.reset();
    }

    static int freePort() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

    std::filesystem::path folder;
    int port;

private:
    bool answers() const {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        return connected;
    }

    std::unique_ptr<BackgroundProcess> process;
};

// What arrives on TOPIC and its sub-topics, in order, through a session that the broker keeps
// while it is away (a fixed client and QoS 1), so that nothing sent meanwhile is missed.
class TopicRecorder {
public:
    struct Message {
        std::string topic, payload;
    };

    TopicRecorder(const MqttBroker& broker, const std::string& topic) : topic(topic) {
        mosquitto_lib_init();
        client = mosquitto_new(("recorder-" + topic).c_str(), false, this);
        mosquitto_connect_callback_set(client, [](mosquitto* from, void* self, int code) {
            if (code != 0) return;
            const auto& recorder = *static_cast<TopicRecorder*>(self);
            mosquitto_subscribe(from, nullptr, recorder.topic.c_str(), 1);
            mosquitto_subscribe(from, nullptr, (recorder.topic + "/#").c_str(), 1);
        });
        mosquitto_subscribe_callback_set(client, [](mosquitto*, void* self, int, int, const int*) {
            auto& recorder = *static_cast<TopicRecorder*>(self);
            std::lock_guard hold(recorder.lock);
            ++recorder.subscriptions;
        });
        mosquitto_message_callback_set(
            client, [](mosquitto*, void* self, const mosquitto_message* message) {
                auto& recorder = *static_cast<TopicRecorder*>(self);
                std::lock_guard hold(recorder.lock);
                recorder.received.push_back(
                    {message->topic, std::string(static_cast<const char*>(message->payload),
                                                 size_t(message->payloadlen))});
            });
        mosquitto_reconnect_delay_set(client, 1, 1, false);
        mosquitto_connect(client, "127.0.0.1", broker.port, 10);
        mosquitto_loop_start(client);
        waitFor([this] {
            std::lock_guard hold(lock);
            return subscriptions >= 2;
        });
    }
    ~TopicRecorder() {
        mosquitto_disconnect(client);
        mosquitto_loop_stop(client, false);
        mosquitto_destroy(client);
        mosquitto_lib_cleanup();
    }

    std::vector<Message> messages() {
        std::lock_guard hold(lock);
        return received;
    }

private:
    std::string topic;
    mosquitto* client;
    std::mutex lock;
    std::vector<Message> received;
    int subscriptions = 0;
};
