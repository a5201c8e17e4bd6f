"""What the fakes that listen and never answer share: they take connections and read them without
waiting on any one peer, so that, told to end, they still count what came before (on a loaded
machine a fake may not have run since a peer connected, wrote and went). Listening sockets are
non-blocking."""


def accept_waiting(server, connections):
    """Takes every connection that waits on the server into `connections`; how many it took."""
    taken = 0
    while True:
        try:
            connection = server.accept()[0]
        except BlockingIOError:
            return taken
        connection.setblocking(False)
        connections.append(connection)
        taken += 1


def read_waiting(connection, connections):
    """Reads what the connection holds without waiting for more, and closes it and drops it from
    `connections` once its peer has ended; how many bytes it read."""
    received = 0
    while True:
        try:
            chunk = connection.recv(4096)
        except BlockingIOError:
            return received
        except OSError:
            chunk = b""
        if not chunk:
            connections.remove(connection)
            connection.close()
            return received
        received += len(chunk)


def take_and_read(servers, connections, ready, ending):
    """One turn of a listener's loop, after a select that found `ready`: takes every waiting
    connection, reads those that are ready, and every one once the fake is `ending`; how many
    connections it took and bytes it read."""
    taken = sum(accept_waiting(server, connections) for server in servers)
    received = sum(read_waiting(connection, connections) for connection in list(connections)
                   if ending or connection in ready)
    return taken, received
