#include "app/blacklist.h"

#include "app/program_globals.h"
#include "platform/files.h"
#include "platform/text_ops.h"

void LoadBlacklist()
{
    Text path = ProgramDirectory() + BLACKLIST_FILE;
    BlacklistText = RemoveAllSpaces(ToText(ReadFileBytes(path)));
    BlacklistMatchText = BlacklistText;
}
