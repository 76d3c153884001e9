"""A TECO 7300CV stand-in for the drive link's tests: a pymodbus RTU server (slave 1, holding
registers addressed from 0, so register n is address n) on a serial device.

The run command (257) and frequency command (258) move the status (288, bit 0 running) and the
output frequency (292) at once, as a drive that ramps instantly would. After every write the
whole register table goes to the state file, one "register=value" line per register that is not
0, so the test can see what the link wrote.

"refuse=N" makes register N refuse every access (an exception reply, IllegalAddress), as a
parameter the drive does not have.

"late=N" makes the first read of register N answer late, "lateby=SECONDS" (1.3 unless given)
after the request: later than the link waits for it, so the answer reaches a link that has given
the read up. The server answers nothing else meanwhile.

Once the device is open, an empty file "serving" appears beside the state file.

usage: teco_modbus_server.py DEVICE STATEFILE [REGISTER=VALUE | refuse=N | late=N | lateby=S ...]
"""
import asyncio
import os
import sys
import time

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.server.async_io import ModbusSerialServer
from pymodbus.transaction import ModbusRtuFramer

RUN, FREQUENCY, STATUS, OUTPUT = 257, 258, 288, 292


class DriveRegisters(ModbusSequentialDataBlock):
    def __init__(self, state_file, initial, refused, late, late_by):
        super().__init__(0, [0] * 512)
        self.state_file = state_file
        self.refused = refused
        self.late = late
        self.late_by = late_by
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
            # Holds the whole server, as a drive busy with something else would.
            time.sleep(self.late_by)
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


async def main():
    device, state_file = sys.argv[1], sys.argv[2]
    initial, refused, late, late_by = {}, set(), None, 1.3
    for item in sys.argv[3:]:
        key, value = item.split("=")
        if key == "refuse":
            refused.add(int(value))
        elif key == "late":
            late = int(value)
        elif key == "lateby":
            late_by = float(value)
        else:
            initial[int(key)] = int(value)
    block = DriveRegisters(state_file, initial, refused, late, late_by)
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves=slave, single=True)
    server = ModbusSerialServer(context, ModbusRtuFramer, port=device, baudrate=9600,
                                bytesize=8, parity="N", stopbits=1)
    await server.start()
    # The device is open: a request written from now on is answered. The test waits for this.
    with open(os.path.join(os.path.dirname(state_file), "serving"), "w"):
        pass
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
