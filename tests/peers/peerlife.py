"""What every stand-in peer of the tests shares about how long it lives."""

import os
import sys
import threading


def end_when_stdin_closes():
    """Ends the peer once its stdin closes: a test that dies without
    terminating it still closes that pipe."""

    def wait_and_end():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=wait_and_end, daemon=True).start()
