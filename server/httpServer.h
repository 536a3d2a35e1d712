// The world table over HTTP (cpp-httplib): every answer JSON, every error the API's own.
#pragma once

#include <functional>
#include <string>

#include "worldTable.h"

// Serves the table on host:port (0: any free port) until stop is called from another thread.
// `listening` is told the port once the socket is bound. False when it cannot bind.
class HttpServer {
  public:
    HttpServer(WorldTable& table, std::vector<std::string> origins, int threads);
    ~HttpServer();
    bool serve(const std::string& host, int port, const std::function<void(int)>& listening);
    void stop();

  private:
    struct Impl;
    Impl* impl_;
};
