#!/usr/bin/perl
# Rewrites the things of a package made by cpack that depend on who makes
# it and where, so that root and a new user with umask 002 make the same
# package bit for bit on any file system:
#   a .deb   its three ar members' modes, which follow the umask: 0644; and
#            its Installed-Size, which follows the file system;
#   a .zip   its members' Unix user and group (the "ux" extra field): 0;
#            their DOS times, which are local time: UTC; and their order,
#            which is the order in which the file system lists them: by
#            name.
# The packaged files and their checksums stay as made.
#   perl normalize_package.pl PACKAGE...
use strict;
use warnings;

# A tar archive's entries: name, type, size, and where header and data are.
sub tar_entries {
    my ($tar) = @_;
    my @entries;
    for (my $at = 0; $at + 512 <= length $tar;) {
        my $header = substr($tar, $at, 512);
        last if $header eq "\0" x 512;
        my $size = oct(substr($header, 124, 12) =~ tr/\0 //dr);
        push @entries, {name => unpack('Z100', $header), type => substr($header, 156, 1),
                        size => $size, at => $at};
        $at += 512 + (($size + 511) & ~511);
    }
    return @entries;
}

# Installed-Size as dpkg-gencontrol counts it: each file's size in KiB,
# rounded up, and one for each directory or link.  CPack adds up the
# staging files' sizes, directories' sizes included, which differ from one
# kind of file system to another.
sub installed_kib {
    my ($data) = @_;
    my $kib = 0;
    $kib += $_->{type} =~ /^[0\0]$/ ? int(($_->{size} + 1023) / 1024) : 1 for tar_entries($data);
    return $kib;
}

# The control archive with the control file's Installed-Size set; the tar
# header's size and checksum follow the new text.
sub set_installed_size {
    my ($control_tar_gz, $data_tar_gz) = @_;
    # Loaded here: a system with perl-base alone, as a minimal Debian has, has
    # them once dpkg-dev is installed, and needs them for a .deb only.
    no warnings 'once';
    require IO::Compress::Gzip;
    require IO::Uncompress::Gunzip;
    IO::Uncompress::Gunzip::gunzip(\$data_tar_gz => \my $data)
        or die "data.tar: $IO::Uncompress::Gunzip::GunzipError\n";
    IO::Uncompress::Gunzip::gunzip(\$control_tar_gz => \my $tar)
        or die "control.tar: $IO::Uncompress::Gunzip::GunzipError\n";
    my ($control) = grep { $_->{name} eq './control' } tar_entries($tar) or die "no control\n";
    my $text = substr($tar, $control->{at} + 512, $control->{size});
    my $kib = installed_kib($data);
    $text =~ s/^Installed-Size: \d+$/Installed-Size: $kib/m or die "no Installed-Size\n";
    my $header = substr($tar, $control->{at}, 512);
    substr($header, 124, 11) = sprintf('%011o', length $text);
    substr($header, 148, 8) = ' ' x 8;
    substr($header, 148, 7) = sprintf("%06o\0", unpack('%32C*', $header));
    my $padding = "\0" x ((512 - length($text) % 512) % 512);
    my $rest = $control->{at} + 512 + (($control->{size} + 511) & ~511);
    $tar = substr($tar, 0, $control->{at}) . $header . $text . $padding . substr($tar, $rest);
    IO::Compress::Gzip::gzip(\$tar => \my $compressed, Minimal => 1, -Level => 9)
        or die "control.tar: $IO::Compress::Gzip::GzipError\n";
    return $compressed;
}

# An ar member's header is 60 bytes: name, time, user, group, the mode in
# octal at byte 40, the size in decimal at byte 48; the data follows,
# padded to an even length.
sub normalize_deb {
    my ($archive) = @_;
    substr($$archive, 0, 8) eq "!<arch>\n" or die "not an ar archive\n";
    my @members;
    for (my $at = 8; $at + 60 <= length $$archive;) {
        my $size = substr($$archive, $at + 48, 10) + 0;
        push @members, {header => substr($$archive, $at, 60),
                        data => substr($$archive, $at + 60, $size)};
        $at += 60 + $size + $size % 2;
    }
    my %data = map { substr($_->{header}, 0, 16) =~ s/[\/ ]+$//r => $_ } @members;
    $data{'control.tar.gz'}{data} =
        set_installed_size($data{'control.tar.gz'}{data}, $data{'data.tar.gz'}{data});
    $$archive = "!<arch>\n";
    for my $member (@members) {
        my $size = length $member->{data};
        substr($member->{header}, 40, 18) = sprintf('%-8s%-10d', '100644', $size);
        $$archive .= $member->{header} . $member->{data} . ($size % 2 ? "\n" : '');
    }
}

# Zeroes the user and group of each "ux" field (id 0x7875: version 1, then
# each id's size and value) among the extra fields of a header, which
# begin at $at.
sub zero_owner {
    my ($header, $at, $extra_length) = @_;
    for (my $end = $at + $extra_length; $at + 4 <= $end;) {
        my ($id, $size) = unpack('v v', substr($$header, $at, 4));
        if ($id == 0x7875) {
            my $uid_size = ord(substr($$header, $at + 5, 1));
            my $gid_size = ord(substr($$header, $at + 6 + $uid_size, 1));
            substr($$header, $at + 6, $uid_size) = "\0" x $uid_size;
            substr($$header, $at + 7 + $uid_size, $gid_size) = "\0" x $gid_size;
        }
        $at += 4 + $size;
    }
}

# The "UT" extra field (id 0x5455: flags, then the times that they name,
# modification first) of a header whose extra fields begin at $at: the
# member's time in seconds since 1970.
sub unix_time {
    my ($header, $at, $extra_length) = @_;
    for (my $end = $at + $extra_length; $at + 4 <= $end;) {
        my ($id, $size) = unpack('v v', substr($$header, $at, 4));
        return unpack('V', substr($$header, $at + 5, 4))
            if $id == 0x5455 && ord(substr($$header, $at + 4, 1)) & 1;
        $at += 4 + $size;
    }
    die "a zip member without its time in a UT field\n";
}

# Sets a header's DOS time and date, at $at, to its member's time in UTC.
# libarchive writes them in the maker's time zone, and the same release
# would give other bytes in Tokyo than in London; UTC is the time that the
# UT field, which unzip prefers, already holds.
sub set_dos_time {
    my ($header, $at, $time) = @_;
    my ($second, $minute, $hour, $day, $month, $year) = gmtime($time);
    substr($$header, $at, 4) = pack('v v', $hour << 11 | $minute << 5 | $second >> 1,
                                    ($year - 80) << 9 | ($month + 1) << 5 | $day);
}

# A local or central header with its owner and its DOS time, at $time_at,
# set; its extra fields begin at $at.
sub normalize_header {
    my ($header, $time_at, $at, $extra_length) = @_;
    zero_owner($header, $at, $extra_length);
    set_dos_time($header, $time_at, unix_time($header, $at, $extra_length));
}

# The end record (the archive has no comment) says where the central
# directory is; each of its entries names a member and where the member's
# local header is, which is followed by the data up to the next member.
sub normalize_zip {
    my ($archive) = @_;
    my $end = substr($$archive, -22);
    my ($signature, $entries, $directory) = unpack('V x6 v x4 V', $end);
    $signature == 0x06054b50 or die "no zip end record\n";
    my @members;
    for (my $entry = 0, my $at = $directory; $entry < $entries; $entry++) {
        my ($name, $extra, $comment, $local) = unpack('x28 v v v x8 V', substr($$archive, $at, 46));
        push @members, {name => substr($$archive, $at + 46, $name), local => $local,
                        central => substr($$archive, $at, 46 + $name + $extra + $comment)};
        normalize_header(\$members[-1]{central}, 12, 46 + $name, $extra);
        $at += 46 + $name + $extra + $comment;
    }
    my @stored = sort { $a->{local} <=> $b->{local} } @members;
    for my $index (0 .. $#stored) {
        my $next = $index < $#stored ? $stored[$index + 1]{local} : $directory;
        my $member = $stored[$index];
        $member->{data} = substr($$archive, $member->{local}, $next - $member->{local});
        my ($name, $extra) = unpack('x26 v v', $member->{data});
        normalize_header(\$member->{data}, 10, 30 + $name, $extra);
    }
    my ($data, $central) = ('', '');
    for my $member (sort { $a->{name} cmp $b->{name} } @members) {
        substr($member->{central}, 42, 4) = pack('V', length $data);
        $data .= $member->{data};
        $central .= $member->{central};
    }
    substr($end, 16, 4) = pack('V', length $data);
    $$archive = $data . $central . $end;
}

for my $path (@ARGV) {
    my $normalize = $path =~ /\.deb$/ ? \&normalize_deb : $path =~ /\.zip$/ ? \&normalize_zip : next;
    open(my $in, '<:raw', $path) or die "$path: $!\n";
    my $archive = do { local $/; <$in> };
    close($in);
    $normalize->(\$archive);
    open(my $out, '>:raw', $path) or die "$path: $!\n";
    print {$out} $archive or die "$path: $!\n";
    close($out) or die "$path: $!\n";
}
