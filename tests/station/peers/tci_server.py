#!/usr/bin/python3
"""A TCI radio server for the radio tests (python3-websockets), on
127.0.0.1:PORT. Each client gets the server's opening notifications; every
text frame received is printed as "GOT <text>"; a line "SEND <text>" on
standard input is sent to every client. Prints LISTENING once it accepts
connections.
"""
import asyncio
import sys
import threading

import websockets

OPENING = [
    "protocol:ExpertSDR3,1.5;",
    "vfo:0,0,14074000;",
    "vfo:0,1,14080000;",
    "modulation:0,usb;",
    "trx:0,true;",
    "split_enable:0,true;",
    "ready;",
]

clients = set()


async def handler(websocket, *unused):
    clients.add(websocket)
    try:
        for text in OPENING:
            await websocket.send(text)
        async for message in websocket:
            print("GOT " + message, flush=True)
    finally:
        clients.discard(websocket)


async def broadcast(text):
    for client in list(clients):
        await client.send(text)


def read_commands(loop):
    for line in sys.stdin:
        if line.startswith("SEND "):
            asyncio.run_coroutine_threadsafe(broadcast(line[5:].strip()), loop)


async def main(port):
    async with websockets.serve(handler, "127.0.0.1", port):
        threading.Thread(target=read_commands, args=(asyncio.get_running_loop(),), daemon=True).start()
        print("LISTENING", flush=True)
        await asyncio.Future()


if __name__ == "__main__":
    asyncio.run(main(int(sys.argv[1])))
