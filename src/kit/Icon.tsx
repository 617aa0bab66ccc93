import type { ComponentType, SVGProps } from 'react';
import {
  ArrowLeft,
  ArrowUpRight,
  Bot,
  BookOpen,
  Brain,
  Bug,
  Building,
  ChartColumn,
  Check,
  ChevronDown,
  ChevronRight,
  CircleStop,
  CircleX,
  Cloud,
  Command,
  Compass,
  Copy,
  Cpu,
  Flame,
  FolderKanban,
  Hammer,
  HeartPulse,
  Info,
  KeyRound,
  LayoutDashboard,
  ListChecks,
  LoaderCircle,
  Menu,
  MessageSquare,
  Palette,
  Paperclip,
  Pencil,
  Plug,
  Plus,
  RefreshCw,
  ScanSearch,
  Search,
  Send,
  Server,
  ServerOff,
  Settings,
  ShieldCheck,
  ShieldX,
  Siren,
  Sparkles,
  SquareCode,
  SquareTerminal,
  Target,
  Trash,
  TriangleExclamationPoint,
  Users,
  Wand,
  Workflow,
  Wrench,
  X,
  Zap,
  FileBadge,
} from 'lucide-react';

type SvgIcon = ComponentType<SVGProps<SVGSVGElement> & { size?: number | string }>;

/** The closed icon vocabulary: every icon the interface draws is named here. */
const ICONS = {
  hero: Sparkles,
  'system-on': Server,
  'system-off': ServerOff,
  build: Hammer,
  'arrow-up-right': ArrowUpRight,
  'arrow-left': ArrowLeft,
  plug: Plug,
  inspect: ScanSearch,
  developer: SquareCode,
  tools: Wrench,
  plan: ListChecks,
  check: Check,
  edit: Pencil,
  close: X,
  checking: RefreshCw,
  'tool-denied': ShieldX,
  error: CircleX,
  tool: Zap,
  'caret-down': ChevronDown,
  'caret-right': ChevronRight,
  regenerate: RefreshCw,
  stopped: CircleStop,
  trash: Trash,
  plus: Plus,
  dashboard: LayoutDashboard,
  copy: Copy,
  attach: Paperclip,
  settings: Settings,
  skills: Wand,
  agents: Bot,
  model: Cpu,
  send: Send,
  knowledge: BookOpen,
  mind: Brain,
  building: Building,
  palette: Palette,
  search: Search,
  debug: Bug,
  info: Info,
  'auth-password': KeyRound,
  'auth-sso': ShieldCheck,
  'auth-cert': FileBadge,
  flow: Workflow,
  // Frame and kit.
  warning: TriangleExclamationPoint,
  spinner: LoaderCircle,
  menu: Menu,
  chat: MessageSquare,
  projects: FolderKanban,
  command: Command,
  terminal: SquareTerminal,
  users: Users,
  // Catalogue glyphs.
  cloud: Cloud,
  flame: Flame,
  compass: Compass,
  health: HeartPulse,
  siren: Siren,
  chart: ChartColumn,
  target: Target,
} satisfies Record<string, SvgIcon>;

export type IconName = keyof typeof ICONS;

export const ICON_NAMES = Object.keys(ICONS) as IconName[];

export function isIconName(name: unknown): name is IconName {
  return typeof name === 'string' && Object.prototype.hasOwnProperty.call(ICONS, name);
}

export interface IconProps {
  name: IconName;
  /** Pixels; default 24. */
  size?: number;
  /** When given, the icon is announced with this text; otherwise hidden from assistive technology. */
  title?: string;
  className?: string;
}

export function Icon({ name, size = 24, title, className }: IconProps) {
  // Names may come from data (starters, settings tables), so guard at run time too.
  if (!isIconName(name)) return null;
  const Glyph: SvgIcon = ICONS[name];
  const cls = className ? `icon ${className}` : 'icon';
  if (title) {
    return (
      <Glyph
        size={size}
        className={cls}
        role="img"
        aria-label={title}
        stroke="currentColor"
        focusable="false"
      >
        <title>{title}</title>
      </Glyph>
    );
  }
  return <Glyph size={size} className={cls} aria-hidden="true" focusable="false" />;
}

/** Catalogue emoji (skills, agents, starters) drawn as kit icons. */
const CATALOG_ICONS: Record<string, IconName> = {
  '☁️': 'cloud',
  '☁': 'cloud',
  '🔍': 'search',
  '🔎': 'search',
  '🔥': 'flame',
  '🧭': 'compass',
  '🩺': 'health',
  '🏗️': 'building',
  '🏗': 'building',
  '🛠️': 'tools',
  '🛠': 'tools',
  '🔧': 'tools',
  '🚨': 'siren',
  '📊': 'chart',
  '📈': 'chart',
  '🎯': 'target',
  '🧠': 'mind',
  '📚': 'knowledge',
  '🤖': 'agents',
  '🔌': 'plug',
  '⚡': 'tool',
  '🐞': 'debug',
  '🐛': 'debug',
};

export function catalogIconName(emoji: string): IconName | undefined {
  return CATALOG_ICONS[emoji.trim()];
}

export interface CatalogIconProps {
  emoji: string;
  size?: number;
  className?: string;
}

export function CatalogIcon({ emoji, size = 16, className }: CatalogIconProps) {
  const name = catalogIconName(emoji);
  if (name) return <Icon name={name} size={size} className={className} />;
  return (
    <span
      className={className ? `catalog-emoji ${className}` : 'catalog-emoji'}
      style={{ fontSize: size, lineHeight: 1 }}
      aria-hidden="true"
    >
      {emoji}
    </span>
  );
}
