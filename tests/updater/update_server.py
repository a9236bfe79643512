#!/usr/bin/python3
"""A small update server for the updater's tests.

Serves FOLDER on 127.0.0.1 at a free port and prints the port on the first
line of its output. Besides the files of the folder it answers a few paths
that misbehave on purpose:

  /stall/NAME      sends the headers and a few bytes, then nothing more
  /truncated/NAME  announces more bytes than it sends, then closes
  /redirect-ftp/NAME  redirects to an ftp:// address
  /redirect/NAME   redirects to /NAME on the same server
  /endless/NAME    sends data without a length until the client gives up

Each request line and its User-Agent go to FOLDER/../requests.log.
"""

import http.server
import os
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        log = os.path.join(os.path.dirname(os.path.abspath(self.directory)), "requests.log")
        with open(log, "a", encoding="utf-8") as out:
            out.write("%s\t%s\n" % (self.path, self.headers.get("User-Agent", "")))

    def do_GET(self):
        self.record()
        for prefix, action in (
            ("/stall/", self.stall),
            ("/truncated/", self.truncated),
            ("/redirect-ftp/", self.redirect_ftp),
            ("/redirect/", self.redirect),
            ("/endless/", self.endless),
        ):
            if self.path.startswith(prefix):
                action(self.path[len(prefix):])
                return
        super().do_GET()

    def stall(self, name):
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.end_headers()
        self.wfile.write(b"x" * 10)
        self.wfile.flush()
        time.sleep(60)

    def truncated(self, name):
        with open(os.path.join(self.directory, name), "rb") as source:
            data = source.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data) + 1000))
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = True

    def redirect_ftp(self, name):
        self.send_response(302)
        self.send_header("Location", "ftp://127.0.0.1/" + name)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def redirect(self, name):
        self.send_response(302)
        self.send_header("Location", "/" + name)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def endless(self, name):
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        chunk = b"y" * 65536
        try:
            for _ in range(4096):
                self.wfile.write(chunk)
        except OSError:
            pass
        self.close_connection = True


def main():
    folder = sys.argv[1]
    handler = lambda *args, **kwargs: Handler(*args, directory=folder, **kwargs)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
