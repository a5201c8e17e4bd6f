"""A fake phone that speaks the PC's phone protocol.

Frames: on TCP 7991 a two-byte big-endian length that counts itself, then the packet; on UDP 7990
one packet per datagram. A packet is a type byte (0 byte command, 1 JSON command) and its payload.
The simulator listens on its own address, ports 7991 and 7990, for what the PC sends (each PC
message opens a new TCP connection) and keeps every packet it receives, in the order sent.

    phone = PhoneSimulator(pc_ip="10.213.0.1", own_ip="10.213.0.2")
    phone.start()
    session = phone.login(uid="phone-1")
    phone.send_json({"act": 4, "cmd": 3})
    reply = phone.wait_for(lambda m: m.json and m.json.get("act") == 4)
    phone.stop()
"""

import errno
import json
import queue
import socket
import struct
import threading
import time

TCP_PORT = 7991
UDP_PORT = 7990
FILE_PORT = 7995        # act 12 transfers: frames of a 36-byte head and a slice of the file
FILE_DATA_PORT = 7992   # act 5 transfers: a 2-byte length, a JSON header, then the file's bytes
BYTE_COMMAND = 0
JSON_COMMAND = 1


def tcp_frame(packet: bytes) -> bytes:
    """The TCP 7991 frame around one packet."""
    return struct.pack(">H", len(packet) + 2) + packet


def json_text(obj) -> bytes:
    """JSON as a phone writes it: names and texts as UTF-8, not as escapes."""
    return json.dumps(obj, ensure_ascii=False).encode("utf-8")


def json_packet(obj) -> bytes:
    text = obj.encode("utf-8") if isinstance(obj, str) else json_text(obj)
    return bytes([JSON_COMMAND]) + text


def byte_packet(data: bytes) -> bytes:
    return bytes([BYTE_COMMAND]) + bytes(data)


def file_frame(key: str, data: bytes) -> bytes:
    """One TCP 7995 frame: total length (head included, big-endian), 32-byte key, data."""
    raw_key = key.encode("ascii")
    assert len(raw_key) == 32
    return struct.pack(">I", 36 + len(data)) + raw_key + bytes(data)


def file_data_header(header) -> bytes:
    """The TCP 7992 header: a two-byte big-endian length (not counting itself), then the JSON."""
    text = json_text(header)
    return struct.pack(">H", len(text)) + text


def _read_until_closed(sock, timeout=30):
    sock.settimeout(timeout)
    data = bytearray()
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    return bytes(data)


class Message:
    """One packet the PC sent: transport ("tcp"/"udp"), type, payload, and for TCP the raw frame."""

    def __init__(self, transport, packet, raw=None, sender=None):
        self.transport = transport
        self.raw = raw if raw is not None else packet
        self.type = packet[0] if packet else -1
        self.payload = packet[1:]
        self.sender = sender
        self.json = None
        if self.type == JSON_COMMAND:
            try:
                self.json = json.loads(self.payload.decode("utf-8"))
            except ValueError:
                self.json = None

    def __repr__(self):
        return f"Message({self.transport}, type={self.type}, {self.json if self.json is not None else self.payload!r})"


class CommandConnection:
    """A connection to the PC's command port that the phone keeps open: each packet sent on it is one
    frame. A context manager that closes it."""

    def __init__(self, sock):
        self.sock = sock

    def send_json(self, obj):
        self.sock.sendall(tcp_frame(json_packet(obj)))

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class PhoneSimulator:
    def __init__(self, pc_ip, own_ip, tcp_port=TCP_PORT, udp_port=UDP_PORT):
        self.pc_ip = pc_ip
        self.own_ip = own_ip
        self.tcp_port = tcp_port
        self.udp_port = udp_port
        self._inbox = queue.Queue()
        self._seen = []
        self._stop = threading.Event()
        self._threads = []
        self._listener = None
        self._udp = None

    # --- life cycle -------------------------------------------------------------------------
    def start(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((self.own_ip, self.tcp_port))
        self._listener.listen(64)
        self._listener.settimeout(0.2)
        self._udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._udp.bind((self.own_ip, self.udp_port))
        self._udp.settimeout(0.2)
        for target in (self._accept_loop, self._udp_loop):
            thread = threading.Thread(target=target, daemon=True)
            thread.start()
            self._threads.append(thread)
        return self

    def stop(self):
        self._stop.set()
        for thread in self._threads:
            thread.join(timeout=5)
        for sock in (self._listener, self._udp):
            if sock is not None:
                sock.close()

    def beat(self, every=2.0):
        """Sends the phone's heartbeat (byte command 0x00 on UDP) every `every` seconds until stop(), as a
        logged-in phone does: the PC lets a phone that stays silent for 30 s go."""
        def run():
            while not self._stop.wait(every):
                try:
                    self.send_bytes(b"\x00")
                except OSError:
                    pass
        thread = threading.Thread(target=run, daemon=True)
        thread.start()
        self._threads.append(thread)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    # --- sending ----------------------------------------------------------------------------
    def connect(self):
        """A TCP connection to the PC's command port from the phone's own address."""
        sock = socket.create_connection((self.pc_ip, self.tcp_port), timeout=5,
                                        source_address=(self.own_ip, 0))
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return sock

    def open_connection(self):
        """A command connection kept open (CommandConnection), from the phone's own address."""
        return CommandConnection(self.connect())

    def connect_port(self, port, source_ip=None):
        """A TCP connection to one of the PC's file ports, from the phone's (or another) address."""
        sock = socket.create_connection((self.pc_ip, port), timeout=10, source_address=(source_ip or self.own_ip, 0))
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return sock

    def send_file_frames(self, key, slices):
        """Sends each slice as one TCP 7995 frame on one connection, then closes it. The PC closes a
        connection whose frame names no transfer (one completed already, say) before the rest is sent."""
        with self.connect_port(FILE_PORT) as sock:
            try:
                for piece in slices:
                    sock.sendall(file_frame(key, piece))
                sock.shutdown(socket.SHUT_WR)
            except OSError as closed:
                if closed.errno in (errno.ECONNRESET, errno.EPIPE, errno.ENOTCONN):
                    return
                raise
            _read_until_closed(sock, timeout=2)

    def upload_file_data(self, header, data, piece=10240):
        """A TCP 7992 reception: header, the bytes in pieces, then close; waits for the PC to close. A
        PC that refuses the reception may close the connection before the phone has sent all."""
        with self.connect_port(FILE_DATA_PORT) as sock:
            try:
                sock.sendall(file_data_header(header))
                for i in range(0, len(data), piece):
                    sock.sendall(data[i:i + piece])
                sock.shutdown(socket.SHUT_WR)
            except OSError as closed:
                if closed.errno in (errno.ECONNRESET, errno.EPIPE, errno.ENOTCONN):
                    return
                raise
            _read_until_closed(sock)

    def download_file_data(self, header):
        """A TCP 7992 sending: the header, then every byte the PC sends until it closes."""
        with self.connect_port(FILE_DATA_PORT) as sock:
            sock.sendall(file_data_header(header))
            return _read_until_closed(sock)

    def is_closed_at_once(self, port, source_ip=None, timeout=5):
        """True when the PC closes a new connection to `port` without waiting for data."""
        try:
            sock = self.connect_port(port, source_ip)
        except ConnectionResetError:
            # Reset before the connect returned: the PC closed it as soon as it took it.
            return True
        with sock:
            sock.settimeout(timeout)
            try:
                return sock.recv(1) == b""
            except ConnectionResetError:
                return True
            except OSError:
                return False

    def send_tcp_raw(self, data: bytes, chunk=None, pause=0.005):
        """Writes bytes on a new connection, whole or `chunk` bytes at a time, then closes it."""
        with self.connect() as sock:
            if chunk is None:
                sock.sendall(data)
            else:
                for i in range(0, len(data), chunk):
                    sock.sendall(data[i:i + chunk])
                    time.sleep(pause)
            # Let the PC read everything before the close.
            sock.shutdown(socket.SHUT_WR)
            sock.settimeout(5)
            try:
                while sock.recv(4096):
                    pass
            except OSError:
                pass

    def send_udp_raw(self, data: bytes):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
            sock.bind((self.own_ip, 0))
            sock.sendto(data, (self.pc_ip, self.udp_port))

    def send_json(self, obj, transport="tcp"):
        packet = json_packet(obj)
        if transport == "tcp":
            self.send_tcp_raw(tcp_frame(packet))
        else:
            self.send_udp_raw(packet)

    def send_bytes(self, data: bytes, transport="udp"):
        packet = byte_packet(data)
        if transport == "tcp":
            self.send_tcp_raw(tcp_frame(packet))
        else:
            self.send_udp_raw(packet)

    def login(self, uid="sim-phone", password="", timeout=30, name="Simulator", connection=None):
        """Logs in (act 1 cmd 1) as the device `name`, on a connection of its own or on `connection`
        (a CommandConnection), and returns the PC's answer (act 1 cmd 22), or None."""
        login = {"act": 1, "cmd": 1, "uid": uid, "ver": "1.0.0", "name": name, "password": password, "platform": 0}
        if connection is None:
            self.send_json(login)
        else:
            connection.send_json(login)
        return self.wait_for(lambda m: m.json is not None and m.json.get("act") == 1 and m.json.get("cmd") == 22,
                             timeout)

    def logout(self, uid="sim-phone"):
        self.send_json({"act": 1, "cmd": 3, "uid": uid})

    # --- receiving --------------------------------------------------------------------------
    def wait_for(self, predicate, timeout=10):
        """The first message received since the last wait that matches, or None after `timeout`.
        Messages that do not match are kept in `seen`."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                message = self._inbox.get(timeout=left)
            except queue.Empty:
                return None
            if predicate(message):
                return message

    def drain(self, quiet=0.5, longest=10.0):
        """Every message that arrives until `quiet` seconds pass without one, or `longest` seconds in
        all: answers to a stranger's flood may never leave a quiet moment."""
        messages = []
        deadline = time.monotonic() + longest
        while time.monotonic() < deadline:
            try:
                messages.append(self._inbox.get(timeout=quiet))
            except queue.Empty:
                break
        return messages

    @property
    def seen(self):
        return list(self._seen)

    def _deliver(self, message):
        self._seen.append(message)
        self._inbox.put(message)

    def _accept_loop(self):
        while not self._stop.is_set():
            try:
                conn, address = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            # The PC opens one connection per message and closes it after the frame; reading each
            # before accepting the next keeps the messages in the order the PC sent them.
            self._read_connection(conn, address)

    def _read_connection(self, conn, address):
        conn.settimeout(5)
        buffer = b""
        with conn:
            while True:
                try:
                    data = conn.recv(65536)
                except OSError:
                    break
                if not data:
                    break
                buffer += data
                while len(buffer) >= 2:
                    length = struct.unpack(">H", buffer[:2])[0]
                    if length < 3 or len(buffer) < length:
                        break
                    raw, buffer = buffer[:length], buffer[length:]
                    self._deliver(Message("tcp", raw[2:], raw=raw, sender=address[0]))
                if len(buffer) >= 2 and struct.unpack(">H", buffer[:2])[0] < 3:
                    break

    def _udp_loop(self):
        while not self._stop.is_set():
            try:
                data, address = self._udp.recvfrom(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            self._deliver(Message("udp", data, sender=address[0]))
