"""A TECO 7300CV stand-in for the drive link's tests: a pymodbus RTU server (slave 1, holding
registers addressed from 0, so register n is address n) on a pseudo-terminal pair of its own.

The link opens FOLDER/host; the server listens on FOLDER/drive, and this process carries the
bytes between the two pairs itself, so that the server and the line it answers on run (and are
held back by a loaded machine) together.

The server's own time goes to FOLDER/time (milliseconds, an unsigned 64-bit little-endian
number): it moves on only while this process runs, at most 20 ms a round of its event loop, so a
link that waits on it never gives up on an answer the server had no chance to send.

The run command (257) and frequency command (258) move the status (288, bit 0 running) and the
output frequency (292) at once, as a drive that ramps instantly would. After every write the
whole register table goes to the state file FOLDER/registers, one "register=value" line per
register that is not 0, so the test can see what the link wrote.

"refuse=N" makes register N refuse every access (an exception reply, IllegalAddress), as a
parameter the drive does not have.

"late=N" makes the first read of register N answer late, "lateby=SECONDS" (1.3 unless given) of
the server's own time after the request: later than the link waits for it, so the answer reaches
a link that has given the read up. The server answers nothing else before it.

Once the server has its end open, an empty file "serving" appears in FOLDER.

usage: teco_modbus_server.py FOLDER [REGISTER=VALUE | refuse=N | late=N | lateby=S ...]
"""
import asyncio
import mmap
import os
import struct
import sys
import time
import tty

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer

RUN, FREQUENCY, STATUS, OUTPUT = 257, 258, 288, 292
LONGEST_STEP = 0.02


class ServerTime:
    """The server's own seconds, written where the test's clock reads them."""

    def __init__(self, path):
        with open(path, "wb") as f:
            f.write(bytes(8))
        self.file = open(path, "r+b")
        self.map = mmap.mmap(self.file.fileno(), 8)
        self.seconds = 0.0
        self.last = time.monotonic()

    def move_on(self):
        now = time.monotonic()
        self.seconds += min(LONGEST_STEP, max(0.0, now - self.last))
        self.last = now
        struct.pack_into("<Q", self.map, 0, int(self.seconds * 1000))


class DriveRegisters(ModbusSequentialDataBlock):
    def __init__(self, state_file, initial, refused, late):
        super().__init__(0, [0] * 512)
        self.state_file = state_file
        self.refused = refused
        self.late = late
        self.hold_next = False
        for reg, value in initial.items():
            super().setValues(reg, [value])
        self.dump()

    def validate(self, address, count=1):
        if any(reg in self.refused for reg in range(address, address + count)):
            return False
        return super().validate(address, count)

    def getValues(self, address, count=1):
        if address == self.late:
            self.late = None
            self.hold_next = True
        return super().getValues(address, count)

    def value(self, reg):
        return super().getValues(reg, 1)[0]

    def setValues(self, address, values):
        super().setValues(address, values)
        for offset, value in enumerate(values):
            reg = address + offset
            if reg == RUN:
                running = value in (9, 11)
                super().setValues(STATUS, [1 if running else 0])
                super().setValues(OUTPUT, [self.value(FREQUENCY) if running else 0])
            elif reg == FREQUENCY and self.value(STATUS) & 1:
                super().setValues(OUTPUT, [value])
        self.dump()

    def dump(self):
        values = super().getValues(0, 512)
        text = "".join(f"{reg}={v}\n" for reg, v in enumerate(values) if v)
        tmp = self.state_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, self.state_file)


class HeldAnswers:
    """Answers that wait for the server's time: the late one, and every one after it."""

    def __init__(self, block, clock, late_by):
        self.block, self.clock, self.late_by = block, clock, late_by
        self.framer = ModbusRtuFramer(None)
        self.waiting = []  # (due, bytes), in the order they were asked for
        self.server = None

    def manipulate(self, response):
        if not self.block.hold_next and not self.waiting:
            return response, False
        due = self.clock.seconds
        if self.block.hold_next:
            self.block.hold_next = False
            due += self.late_by
        self.waiting.append((due, self.framer.buildPacket(response)))
        # Sent later by release(); the server itself sends nothing of it now.
        response.should_respond = False
        return response, False

    def release(self):
        while self.waiting and self.waiting[0][0] <= self.clock.seconds:
            _, packet = self.waiting.pop(0)
            if self.server is not None and self.server.transport is not None:
                self.server.transport.write(packet)


def open_pair(link):
    """A raw pseudo-terminal whose far end is reached at `link`; the near end, non-blocking."""
    near, far = os.openpty()
    tty.setraw(far)
    os.symlink(os.ttyname(far), link)
    os.set_blocking(near, False)
    return near, far


def carry(source, target):
    try:
        data = os.read(source, 4096)
    except (BlockingIOError, OSError):
        return
    while data:
        try:
            data = data[os.write(target, data):]
        except BlockingIOError:
            time.sleep(0.001)


async def keep_time(clock, held):
    while True:
        await asyncio.sleep(0.005)
        clock.move_on()
        held.release()


async def main():
    folder = sys.argv[1]
    initial, refused, late, late_by = {}, set(), None, 1.3
    for item in sys.argv[2:]:
        key, value = item.split("=")
        if key == "refuse":
            refused.add(int(value))
        elif key == "late":
            late = int(value)
        elif key == "lateby":
            late_by = float(value)
        else:
            initial[int(key)] = int(value)
    loop = asyncio.get_running_loop()
    host, _host_far = open_pair(os.path.join(folder, "host"))
    drive, _drive_far = open_pair(os.path.join(folder, "drive"))
    loop.add_reader(host, carry, host, drive)
    loop.add_reader(drive, carry, drive, host)
    clock = ServerTime(os.path.join(folder, "time"))
    block = DriveRegisters(os.path.join(folder, "registers"), initial, refused, late)
    held = HeldAnswers(block, clock, late_by)
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves=slave, single=True)
    server = ModbusSerialServer(context, ModbusRtuFramer, port=os.path.join(folder, "drive"),
                                baudrate=9600, bytesize=8, parity="N", stopbits=1,
                                response_manipulator=held.manipulate)
    held.server = server
    await server.start()
    loop.create_task(keep_time(clock, held))
    # The device is open: a request written from now on is answered. The test waits for this.
    with open(os.path.join(folder, "serving"), "w"):
        pass
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
