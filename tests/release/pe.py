"""Reads what a PE file (.exe, .scr), 32-bit or 64-bit, needs from the loader: its machine, its
import table by DLL and function name, whether it still carries a symbol table, and its
resources by type, name and language."""

import struct

MACHINES = {0x14C: "i686", 0x8664: "x86_64"}
# Resource types by number (winuser.h).
RT_CURSOR, RT_BITMAP, RT_ICON, RT_DIALOG, RT_STRING = 1, 2, 3, 5, 6
RT_GROUP_CURSOR, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 12, 14, 16, 24


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        (self.machine, sections, _, self.symbol_table, self.symbol_count, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic == 0x10B:
            self.wide = False       # PE32: 4-byte import thunks, directories at 96
        elif magic == 0x20B:
            self.wide = True        # PE32+: 8-byte import thunks, directories at 112
        else:
            raise ValueError("unknown optional header 0x%x" % magic)
        self.directories = optional + (112 if self.wide else 96)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, virtual_size, address, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("latin-1"), address,
                                  max(virtual_size, raw_size), raw_offset, raw_size))

    @property
    def arch(self):
        return MACHINES.get(self.machine, "0x%x" % self.machine)

    def directory(self, index):
        """(address, size) of a data directory: 1 imports, 2 resources."""
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, rva):
        for _, address, size, raw_offset, raw_size in self.sections:
            if address <= rva < address + size and rva - address < raw_size:
                return raw_offset + rva - address
        raise ValueError("address 0x%x lies in no section" % rva)

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def imports(self):
        """[(dll, function)], a function imported by ordinal as '#N'."""
        rva = self.directory(1)[0]
        found = []
        if rva == 0:
            return found
        thunk, by_ordinal = ("<Q", 1 << 63) if self.wide else ("<I", 1 << 31)
        step = struct.calcsize(thunk)
        descriptor = self.offset(rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, descriptor)
            if name == 0:
                break
            dll = self.string(name)
            entry = self.offset(lookup or thunks)
            while True:
                value = struct.unpack_from(thunk, self.data, entry)[0]
                if value == 0:
                    break
                if value & by_ordinal:
                    found.append((dll, "#%d" % (value & 0xFFFF)))
                else:
                    found.append((dll, self.string((value & 0x7FFFFFFF) + 2)))  # past the hint
                entry += step
            descriptor += 20
        return found

    def resources(self):
        """{(type, name): {language: bytes}}; numbered types and names as ints, named ones as
        text."""
        rva = self.directory(2)[0]
        if rva == 0:
            return {}
        base = self.offset(rva)

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = {}
        for kind, types in entries(0):
            for name, names in entries(types & 0x7FFFFFFF):
                languages = {}
                for language, leaf in entries(names & 0x7FFFFFFF):
                    address, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(address)
                    languages[language] = self.data[start:start + size]
                found[kind, name] = languages
        return found


def read(path):
    with open(path, "rb") as f:
        return PeFile(f.read())
