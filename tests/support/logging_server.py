"""A small HTTP server on 127.0.0.1 for the tests that drive the real program: it answers
every GET with a small page, prints each request's path to standard output, writes the port
it got to the file named by its first argument and stops by itself after the seconds given
by its second argument (90 by default)."""
import http.server
import socketserver
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print(self.path, flush=True)
        body = b"<html><head><title>page</title></head><body>page</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = socketserver.TCPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_address[1]))
threading.Timer(float(sys.argv[2]) if len(sys.argv) > 2 else 90.0, server.shutdown).start()
server.serve_forever()
