#!/usr/bin/python3
"""A stand-in alignment service for the client's tests. FAKE_ALIGN_MODE picks its behaviour,
FAKE_ALIGN_RECORD names a file where it writes its argv, pid, environment and the requests it got,
FAKE_ALIGN_STATUS / FAKE_ALIGN_BODY give the /align (or /health) reply, FAKE_ALIGN_STDOUT holds
lines (separated by "\\n") printed at start."""
import json
import subprocess
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

mode = os.environ.get("FAKE_ALIGN_MODE", "ok")
record_path = os.environ.get("FAKE_ALIGN_RECORD")
requests = []


def record():
    if not record_path:
        return
    data = {"argv": sys.argv, "pid": os.getpid(), "env": dict(os.environ), "requests": requests}
    with open(record_path + ".tmp", "w") as f:
        json.dump(data, f)
    os.replace(record_path + ".tmp", record_path)


HEALTH = {"status": "ok", "devices": {"cuda": False, "mps": False, "align_device": "cpu",
                                      "demucs_device": "cpu", "torch": "none"}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def do_GET(self):
        if self.headers.get("X-Tovra-Align-Token") != os.environ.get("TOVRA_ALIGN_TOKEN"):
            return self.send(401, '{"detail":"no token"}')
        if mode == "health500":
            return self.send(500, "broken")
        if mode == "slowhealth" and os.path.exists(record_path + ".busy"):
            time.sleep(3)
        if mode == "health_reply":
            return self.send(int(os.environ.get("FAKE_ALIGN_STATUS", "200")), os.environ.get("FAKE_ALIGN_BODY", ""))
        self.send(200, json.dumps(HEALTH))

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        requests.append({"path": self.path, "body": body.decode(), "token": self.headers.get("X-Tovra-Align-Token"),
                         "content_type": self.headers.get("Content-Type")})
        record()
        if mode == "die_on_align":
            os._exit(1)
        if mode == "slowhealth":
            open(record_path + ".busy", "w").close()
            time.sleep(2.5)
        if mode == "hang_align":
            time.sleep(30)
        if os.environ.get("FAKE_ALIGN_BEFORE_REPLY"):
            # Another writer changes the store while the alignment runs.
            subprocess.run(json.loads(os.environ["FAKE_ALIGN_BEFORE_REPLY"]), check=True)
        self.send(int(os.environ.get("FAKE_ALIGN_STATUS", "200")),
                  os.environ.get("FAKE_ALIGN_BODY", '{"starts":{}}'))


def main():
    port = int(sys.argv[sys.argv.index("--port") + 1])
    record()
    for line in filter(None, os.environ.get("FAKE_ALIGN_STDOUT", "").split("\\n")):
        sys.stdout.write(line + "\n")
    sys.stdout.flush()
    if mode == "exit":
        sys.stderr.write("fake service: broken on purpose\n")
        sys.exit(3)
    if mode == "never":
        time.sleep(3600)
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    print("@@READY@@", flush=True)
    server.serve_forever()


main()
